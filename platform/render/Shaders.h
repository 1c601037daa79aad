#pragma once
// GLSL 3.30 sources of the renderer.

namespace pg::render::shaders {

// Lit, instanced meshes. Per vertex: the material slot (0..3) of its sub-mesh within the
// draw. Per instance: the model matrix and one colour per slot, so that renderers whose
// materials differ only in colour share one draw.
inline const char* meshVertex = R"(#version 330 core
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
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
flat out int vSlot;

void main() {
    int slot = clamp(int(aSlot + 0.5), 0, 3);
    vec4 tint = slot == 0 ? iC0 : slot == 1 ? iC1 : slot == 2 ? iC2 : iC3;
    mat4 model = mat4(iM0, iM1, iM2, iM3);
    vec4 world = model * vec4(aPos, 1.0);
    mat3 m3 = mat3(model);
    // Inverse transpose of rotation times scale, without an inverse.
    vec3 s2 = vec3(dot(m3[0], m3[0]), dot(m3[1], m3[1]), dot(m3[2], m3[2]));
    vNormal = normalize(m3 * (aNormal / max(s2, vec3(1e-8))));
    vWorld = world.xyz;
    vColor = aColor * tint;
    vSlot = slot;
    gl_Position = uViewProj * world;
}
)";

inline const char* meshFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
flat in int vSlot;
uniform vec3 uEmission[4];
uniform float uPattern[4];
uniform vec4 uPatternColor[4];
uniform int uUnlit[4];
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform float uFogAmount;
uniform vec3 uCamPos;
out vec4 fragColor;

void main() {
    vec4 base = vColor;
    float pattern = uPattern[vSlot];
    if (pattern > 0.0) {
        vec2 cell = floor(vWorld.xz * pattern);
        float k = mod(cell.x + cell.y, 2.0);
        vec4 pc = uPatternColor[vSlot];
        base.rgb = mix(base.rgb, pc.rgb, k * pc.a);
    }
    vec3 col = base.rgb;
    if (uUnlit[vSlot] == 0) {
        vec3 n = normalize(vNormal);
        float d = max(dot(n, -uSunDir), 0.0);
        vec3 amb = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
        col = base.rgb * (amb + uSunColor * d);
    }
    col += uEmission[vSlot];
    float dist = length(vWorld - uCamPos);
    float f = clamp((dist - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0) * uFogAmount;
    col = mix(col, uFogColor, f);
    fragColor = vec4(col, base.a);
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
