// Scene evaluation entry points: each resets the nearest distance, then lets the scene
// report its objects through minMat.
float f(vec3 p) {
    nearestDistance = 1e7;
    globalEvalMaterial = false;
    sceneSDF(p);
    return nearestDistance;
}

float fGradient(vec3 p) {
    nearestDistance = 1e7;
    globalEvalMaterial = false;
    sceneSDF(p);
    return nearestDistance;
}

// Records the def of the nearest object at p in nearestMaterialDef.
void fMaterial(vec3 p) {
    nearestDistance = 1e7;
    globalEvalMaterial = true;
    sceneSDF(p);
    globalEvalMaterial = false;
}

struct Trace {
    float dist;                // from the eye along the ray
    float relativeIterations;  // the pass counter, 0..1, when the trace ended
    float error;               // best radius over distance
};

// Over-relaxed sphere tracing with an adaptive relaxation factor: while the unbounding
// spheres of successive steps overlap, steps grow up to SORomega times the radius; an
// overshoot is undone by a step back and relaxation restarts at 1. Returns the position
// of the smallest relative error, not the last one. A budget of n steps runs n passes,
// or n + 1 where the float sum of n increments 1/n stays below 1 (as for 80).
Trace sphereTrace(vec3 o, vec3 d, int numSteps, float pixelRadius, float maxTrace, float t0) {
    float omegaMax = main_marcher_SORomega;
    bool relax = omegaMax > 1.0;
    float omega = omegaMax;
    float t = t0;
    float bestError = INFINITY;
    float bestT = t0;
    float previousRadius = 0.0;
    float stepLength = 0.0;
    // The integer counter ends negative and huge budgets, which the float counter alone
    // would not.
    int budget = clamp(numSteps, 0, 4096);
    float increment = budget > 0 ? 1.0 / float(budget) : 2.0;
    float i = 0.0;
    for (int pass = 0; pass <= budget && i < 1.0; ++pass) {
        globalPixelRadius = t * pixelRadius;
        float signedRadius = f(o + d * t);
        float radius = abs(signedRadius);
        bool failed = false;
        if (relax) {
            failed = (radius + previousRadius) < stepLength;
            if (failed) {
                stepLength -= omega * stepLength;
                omega = 1.0;
            } else {
                // Before the first step the growth ratio is r/0 (0/0 at r = 0): full relaxation.
                omega = stepLength == 0.0
                            ? omegaMax
                            : clamp(omega + max((radius - previousRadius) / stepLength, 0.0), 1.0, omegaMax);
                stepLength = signedRadius * omega;
            }
        } else {
            stepLength = signedRadius;
        }
        previousRadius = radius;
        float error = radius / t;
        if (!failed && error < bestError) {
            bestT = t;
            bestError = error;
        }
        if ((!failed && error < pixelRadius) || t > main_marcher_drawDistance) break;
        float previousT = t;
        t += stepLength * main_marcher_stepsizeFactor;
        // A relaxed step past the ground plane, a ray-traced object or the draw distance may
        // have jumped over an object in front of them; only a step within the unbounding
        // sphere proves the way clear, so that one is taken instead.
        if (relax && (t >= maxTrace || t > main_marcher_drawDistance)) {
            float safe = previousT + signedRadius * main_marcher_stepsizeFactor;
            if (safe < maxTrace && safe <= main_marcher_drawDistance) {
                t = safe;
                stepLength = signedRadius;
                omega = 1.0;
            }
        }
        // The ground plane or a ray-traced object comes first.
        if (t >= maxTrace) return Trace(maxTrace, i, 0.0);
        if (t > main_marcher_drawDistance) {
            bestT = main_marcher_drawDistance;
            bestError = 0.0;
            break;
        }
        i += increment;
    }
    // Too far from any surface: the ground if it is nearer than the draw distance, else a miss.
    if (bestError > pixelRadius * main_marcher_maxError) {
        bestT = min(main_marcher_drawDistance, maxTrace);
        bestError = 0.0;
    }
    return Trace(bestT, i, bestError);
}

// Slides p along the ray to where the field equals the pixel footprint; returns the last
// footprint. At most 16 rounds; a fractional count rounds up.
float smoothError(inout vec3 p, vec3 o, vec3 d, float error, float pixelRadius) {
    for (int j = 0; j < 16 && float(j) < main_marcher_errorSmoothingIterations; ++j) {
        p = p - d * (error - f(p));
        error = pixelRadius * length(p - o);
    }
    return error;
}

// Central differences (not divided by 2 eps) as one loop, so that the scene is compiled
// once for all six samples. gradientError is |g| - 2 eps, 0 for an exact distance field.
vec3 sceneNormal(vec3 p, float eps, out float gradientError) {
    vec3 g = vec3(0.0);
    for (int k = 0; k < 6; ++k) {
        int axis = k >> 1;
        float side = (k & 1) == 0 ? 1.0 : -1.0;
        vec3 offset = vec3(0.0);
        offset[axis] = side * eps;
        g[axis] += side * fGradient(p + offset);
    }
    float len = length(g);
    gradientError = len - 2.0 * eps;
    return len > 0.5 * eps ? g / len : vec3(1.0, 0.0, 0.0);
}
