// Procedural wood. The growth axis (the axis of the annual rings) is the def's y axis.
// params: x ring density, y ring phase, z grain-line contrast (exponent 1 + z/10),
// w exponent deriving the knot colour from the base colour. knotStretch scales the knot
// field along the growth axis and roughnessBase is the roughness between grain lines;
// both are constants of the calling scene.
Material makeFancyWoodMaterial(MaterialDef m, float knotStretch, float roughnessBase) {
    vec3 p = m.pos.xzy * m.scale * 20.0;
    p = p + 0.7 * fpn(p * vec3(3.0, 3.0, 1.0));
    float grain = fpn(p * vec3(20.0, 20.0, 5.0));
    float woodline = 0.6 - 0.4 * grain;
    p = p + 0.1 * grain;
    float year = length(p.xy) * 30.0 * m.params.x + m.params.y;
    year += 5.0 * pn(vec3(year * 0.05));

    // Radial streaks constant within a ring. normalize(0) on the axis would be NaN.
    vec3 ringPos = p;
    vec2 radial = p.xy / max(length(p.xy), 1e-6);
    ringPos.xy = radial * floor(year / TAU + 0.2);
    float radialStreaks = 0.5 * fpn(ringPos * 5.0 * vec3(20.0, 20.0, 30.0));

    float f = fract(year / TAU);
    float jahresring = square(smoothstepAny(0.0, 0.8, f) * smoothstepAny(1.0, 0.8, f));
    woodline *= 1.0 - 0.8 * jahresring;
    woodline = 1.0 - square(1.0 - woodline);

    vec3 knotPos = vec3(radial, p.z / knotStretch);
    float ast = exp2(3.0 * pn(17.0 * knotPos)) + sqrt(length(p.xy)) - 10.0;
    radialStreaks *= 1.0 - jahresring * jahresring;

    vec3 color = m.color * (1.0 + radialStreaks);
    color += (0.5 + 0.5 * pn(vec3(year * 0.05))) * vec3(0.1, -0.05, 0.02);
    color = mix(color, 0.2 * pow(m.color, vec3(m.params.w)), 0.5 * clamp(ast, 0.0, 3.0));
    woodline *= 1.0 + 0.4 * fpn(p * vec3(51.0, 51.0, 10.0) + vec3(0.0, 0.0, 5.0 * (year + sin(0.5 * year))));
    float h = clamp(ast, 0.0, 1.0) * sin(10.0 * ast) + fpn(p * vec3(51.0, 51.0, 8.0) * 4.0) * woodline - woodline -
              0.4 * radialStreaks;
    woodline = max(0.0, woodline);

    Material r;
    r.color = color * pow(woodline, 1.0 + m.params.z / 10.0) * 0.6;
    r.metallic = 0.05;
    r.roughness = roughnessBase + 0.7 * woodline;
    r.emission = vec3(0.0);
    r.clearcoat = 0.0;
    r.sssColor = m.color;
    r.height = h * 0.0005 / m.scale;
    return r;
}
