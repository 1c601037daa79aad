#pragma once
// GLSL 3.30 sources of the renderer.

namespace pg::render::shaders {

// Lit, instanced meshes. Per instance: the model matrix and the limb pose (clip, time,
// speed). Limbs swing about their joints in mesh space before the model matrix applies.
inline const char* meshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aLimb;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
layout(location = 8) in vec4 iPose;
uniform mat4 uViewProj;
uniform float uMeshHeight;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;

mat3 rotX(float a) { float c = cos(a), s = sin(a); return mat3(1, 0, 0, 0, c, s, 0, -s, c); }
mat3 rotZ(float a) { float c = cos(a), s = sin(a); return mat3(c, s, 0, -s, c, 0, 0, 0, 1); }

void main() {
    vec3 p = aPos;
    vec3 n = aNormal;
    int clip = int(iPose.x + 0.5);
    if (clip != 0) {
        int limb = int(aLimb.x + 0.5);
        vec3 joint = aLimb.yzw;
        float t = iPose.y * iPose.z;
        float h = uMeshHeight;
        mat3 r = mat3(1.0);
        vec3 body = vec3(0.0);
        mat3 lean = mat3(1.0);
        if (clip == 1) {
            float ph = t * 11.0;
            float sw = sin(ph);
            if (limb == 1) r = rotX(0.75 * sw);
            else if (limb == 2) r = rotX(-0.75 * sw);
            else if (limb == 3) r = rotX(-0.85 * sw);
            else if (limb == 4) r = rotX(0.85 * sw);
            body.y = abs(cos(ph)) * 0.05 * h;
            lean = rotX(0.12);
        } else {
            float ph = t * 7.0;
            float jump = max(sin(ph), 0.0);
            body.y = jump * 0.3 * h;
            float wave = 0.35 * sin(ph * 2.0);
            if (limb == 3) r = rotZ(0.45 + wave) * rotX(-2.9);
            else if (limb == 4) r = rotZ(-0.45 - wave) * rotX(-2.9);
            else if (limb == 1) r = rotZ(0.12 * jump);
            else if (limb == 2) r = rotZ(-0.12 * jump);
        }
        if (limb != 0) {
            p = joint + r * (p - joint);
            n = r * n;
        }
        p = lean * p + body;
        n = lean * n;
    }
    mat4 model = mat4(iM0, iM1, iM2, iM3);
    vec4 world = model * vec4(p, 1.0);
    mat3 m3 = mat3(model);
    // Inverse transpose of rotation times scale, without an inverse.
    vec3 s2 = vec3(dot(m3[0], m3[0]), dot(m3[1], m3[1]), dot(m3[2], m3[2]));
    vNormal = normalize(m3 * (n / max(s2, vec3(1e-8))));
    vWorld = world.xyz;
    vColor = aColor;
    gl_Position = uViewProj * world;
}
)";

inline const char* meshFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uPattern;
uniform vec4 uPatternColor;
uniform int uUnlit;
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
    vec4 base = uColor * vColor;
    if (uPattern > 0.0) {
        vec2 cell = floor(vWorld.xz * uPattern);
        float k = mod(cell.x + cell.y, 2.0);
        base.rgb = mix(base.rgb, uPatternColor.rgb * vColor.rgb, k * uPatternColor.a);
    }
    vec3 col = base.rgb;
    if (uUnlit == 0) {
        vec3 n = normalize(vNormal);
        float d = max(dot(n, -uSunDir), 0.0);
        vec3 amb = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
        col = base.rgb * (amb + uSunColor * d);
    }
    col += uEmission;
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
