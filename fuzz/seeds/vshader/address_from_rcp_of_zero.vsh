vs.1.1
rcp r1, c0.x
mov a0.x, r1.x
mov oPos, c[a0.x + 3]
rsq r2, c1.w
mov a0.x, -r2.x
mov oT0, c[a0.x + 5]
