vs.1.1
mov a0.x, c0.x
m3x3 r1.xyz, v3, c[a0.x + 8]
dp3 r2.x, r1, c12
max r2.x, r2.x, c13.x
mov oD0, r2.x
m4x4 oPos, v0, c0
