#pragma once
// GLSL 3.30 sources of the renderer.

namespace pg::render::shaders {

// Lit, instanced meshes. Per vertex: the material slot (0..3) of its sub-mesh within the
// draw. Per instance: the model matrix and one colour per slot, so that renderers whose
// materials differ only in colour share one draw.
//
// The light (a sun and a sky / ground ambient) is worked out per vertex: the meshes are
// flat-shaded, so a face's normal is the same at all its corners and the result equals a
// per-pixel light at a fraction of a software rasteriser's cost. Fog depends on the
// distance to the eye, which does not interpolate linearly across the large ground
// triangles, so it stays per pixel. `meshPrelude` + `meshVertexBody` / `meshFragmentBody`
// make two programs: without PATTERN for every draw whose slots have no checker pattern,
// and with PATTERN (the ground's tiles, a checker in world x / z) for the others.
inline const char* meshPlainPrelude = "#version 330 core\n";
inline const char* meshPatternPrelude = "#version 330 core\n#define PATTERN 1\n";

inline const char* meshVertexBody = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aSlot;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
layout(location = 8) in vec4 iC0;
layout(location = 9) in vec4 iC1;
layout(location = 10) in vec4 iC2;
layout(location = 11) in vec4 iC3;
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec3 uEmission[4];
uniform int uUnlit[4];
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
out vec3 vEye;
#ifdef PATTERN
uniform float uPattern[4];
uniform vec4 uPatternColor[4];
out vec2 vPlane;
out vec4 vBase;
out vec3 vLight;
flat out vec3 vEmission;
flat out vec4 vPatternColor;
flat out float vPattern;
#else
out vec4 vLit;
#endif

void main() {
    int slot = clamp(int(aSlot + 0.5), 0, 3);
    vec4 tint = slot == 0 ? iC0 : slot == 1 ? iC1 : slot == 2 ? iC2 : iC3;
    mat4 model = mat4(iM0, iM1, iM2, iM3);
    vec4 world = model * vec4(aPos, 1.0);
    vec4 base = aColor * tint;
    vec3 light = vec3(1.0);
    if (uUnlit[slot] == 0) {
        mat3 m3 = mat3(model);
        // Inverse transpose of rotation times scale, without an inverse.
        vec3 s2 = vec3(dot(m3[0], m3[0]), dot(m3[1], m3[1]), dot(m3[2], m3[2]));
        vec3 n = normalize(m3 * (aNormal / max(s2, vec3(1e-8))));
        float d = max(dot(n, -uSunDir), 0.0);
        light = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5) + uSunColor * d;
    }
    vEye = world.xyz - uCamPos;
#ifdef PATTERN
    vPlane = world.xz;
    vBase = base;
    vLight = light;
    vEmission = uEmission[slot];
    vPatternColor = uPatternColor[slot];
    vPattern = uPattern[slot];
#else
    vLit = vec4(base.rgb * light + uEmission[slot], base.a);
#endif
    gl_Position = uViewProj * world;
}
)";

// uFog: (distance where fog starts, 1 / (end - start), amount 0..1).
inline const char* meshFragmentBody = R"(
in vec3 vEye;
#ifdef PATTERN
in vec2 vPlane;
in vec4 vBase;
in vec3 vLight;
flat in vec3 vEmission;
flat in vec4 vPatternColor;
flat in float vPattern;
#else
in vec4 vLit;
#endif
uniform vec3 uFogColor;
uniform vec3 uFog;
out vec4 fragColor;

void main() {
#ifdef PATTERN
    vec3 base = vBase.rgb;
    if (vPattern > 0.0) {
        vec2 cell = floor(vPlane * vPattern);
        float k = mod(cell.x + cell.y, 2.0);
        base = mix(base, vPatternColor.rgb, k * vPatternColor.a);
    }
    vec4 lit = vec4(base * vLight + vEmission, vBase.a);
#else
    vec4 lit = vLit;
#endif
    float f = clamp((length(vEye) - uFog.x) * uFog.y, 0.0, 1.0) * uFog.z;
    fragColor = vec4(mix(lit.rgb, uFogColor, f), lit.a);
}
)";

// Contact shadows: a unit quad on the ground per shadow, shaded as a disc whose darkness
// falls off linearly from the centre to the rim (two triangles where a disc needs many).
inline const char* shadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
layout(location = 8) in vec4 iC0;
uniform mat4 uViewProj;
out vec2 vUV;
flat out float vAlpha;
void main() {
    vUV = aPos.xz;
    vAlpha = iC0.a;
    gl_Position = uViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0));
}
)";

inline const char* shadowFragment = R"(#version 330 core
in vec2 vUV;
flat in float vAlpha;
uniform float uDarkness;
out vec4 fragColor;
void main() {
    fragColor = vec4(0.0, 0.0, 0.0, max(0.0, 1.0 - length(vUV)) * uDarkness * vAlpha);
}
)";

// Camera-facing particles and trail ribbons, built on the CPU. uv.y < 0 marks a ribbon
// vertex (plain colour); otherwise uv spans the particle's quad and shapes a soft dot.
inline const char* effectVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

inline const char* effectFragment = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float a = vColor.a;
    if (vUV.y >= 0.0) {
        vec2 d = vUV * 2.0 - 1.0;
        float r = length(d);
        float star = max(0.0, 1.0 - abs(d.x * d.y) * 18.0) * max(0.0, 1.0 - r);
        a *= clamp(smoothstep(1.0, 0.15, r) + star * 0.8, 0.0, 1.0);
    }
    fragColor = vec4(vColor.rgb * a, a);
}
)";

}  // namespace pg::render::shaders
