// Placeholder programs fill their pass with one flat colour until the program itself
// lands. They read every input at a weight far too small to show, so that each input
// stays active exactly as the program's interface declares it.
vec3 placeholderColour(vec3 colour, float inputs) {
    return colour + 1e-30 * inputs;
}
