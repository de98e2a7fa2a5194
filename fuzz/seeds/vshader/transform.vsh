vs.1.1
m4x4 oPos, v0, c0
mul r0, v3, c4
mov oD0, r0
mov oT0.xy, v7
