#!/usr/bin/env python3
"""Draws the sword finale's three tap hints (content/ui/finale/TapHint1-3.png), the pictures the
assembly bar shows one of at random: a fingertip tapping, a sword being forged, two quick taps.
Plain Python, no image library: a few flat shapes. Run from the repository root."""
import zlib, struct, math
N=128
def png(path, px):
    raw=b''.join(b'\x00'+bytes(v for p in row for v in p) for row in px)
    def chunk(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d)&0xffffffff)
    data=b'\x89PNG\r\n\x1a\n'+chunk(b'IHDR',struct.pack('>IIBBBBB',N,N,8,6,0,0,0))+chunk(b'IDAT',zlib.compress(raw,9))+chunk(b'IEND',b'')
    open(path,'wb').write(data)
def canvas(): return [[(0,0,0,0) for _ in range(N)] for _ in range(N)]
def put(px,x,y,c):
    if 0<=x<N and 0<=y<N: px[y][x]=c
def disc(px,cx,cy,r,c):
    for y in range(N):
        for x in range(N):
            if (x-cx)**2+(y-cy)**2<=r*r: put(px,x,y,c)
def ring(px,cx,cy,r,w,c):
    for y in range(N):
        for x in range(N):
            d=math.hypot(x-cx,y-cy)
            if r-w<=d<=r: put(px,x,y,c)
def rect(px,x0,y0,x1,y1,c):
    for y in range(y0,y1):
        for x in range(x0,x1): put(px,x,y,c)
white=(255,255,255,255); gold=(255,200,60,255); blue=(150,215,255,255); dark=(30,35,60,255)
# 1: a fingertip tapping, with ripples
a=canvas(); ring(a,64,50,46,5,blue); ring(a,64,50,32,5,blue); rect(a,52,50,76,118,white); disc(a,64,50,12,white); rect(a,52,96,76,118,gold)
png('content/ui/finale/TapHint1.png',a)
# 2: a sword being forged: the blade with sparks
b=canvas(); rect(b,58,14,70,86,white); rect(b,40,86,88,94,gold); rect(b,60,94,68,116,(140,80,40,255)); disc(b,64,118,6,gold)
for (x,y) in [(30,30),(98,40),(26,70),(102,78)]: disc(b,x,y,5,gold)
png('content/ui/finale/TapHint2.png',b)
# 3: two quick taps: two discs with rings and a plus
c=canvas(); ring(c,40,64,30,4,blue); disc(c,40,64,16,white); ring(c,90,64,30,4,blue); disc(c,90,64,16,white); rect(c,60,58,70,70,gold); rect(c,59,59,71,69,gold)
png('content/ui/finale/TapHint3.png',c)
