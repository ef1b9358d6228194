#!/usr/bin/env python3
"""Writes small files that declare large contents, for bench/file_cost under /usr/bin/time -v.

    python3 tools/gen_cost_inputs.py OUTDIR

big1.png: 1-bit grey PNG, 8193 x 8193; fit1.png: the same at 8192 x 8192;
chara4.mqo: a character naming fit1.png four ways; wide.bvh + wide.x: 800 joints over 9,800
frames and a skinned mesh whose frames are named after the joints; many.mqo: 1,999 objects
over 1,000 materials. The grey JPEGs come from file_cost itself (grey-jpeg).
"""
import os
import struct
import sys
import zlib


def png1(path, side):
    def chunk(t, d):
        return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    row = b'\0' * (1 + (side + 7) // 8)
    comp = zlib.compressobj(9)
    data = b''.join(comp.compress(row) for _ in range(side)) + comp.flush()
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', side, side, 1, 0, 0, 0, 0))
                + chunk(b'IDAT', data) + chunk(b'IEND', b''))


def main(out):
    os.makedirs(out, exist_ok=True)
    png1(os.path.join(out, 'big1.png'), 8193)
    png1(os.path.join(out, 'fit1.png'), 8192)
    white = '"m%d" shader(3) col(1.000 1.000 1.000 1.000) dif(0.800) amb(0.600) emi(0.000) spc(0.000) power(5.00)'
    quad = ('\tvertex 4 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t1 1 0\n\t\t0 1 0\n\t}\n\tface 2 {\n'
            '\t\t3 V(0 1 2) M(%d) UV(0 0 1 0 1 1)\n\t\t3 V(0 2 3) M(%d) UV(0 0 1 1 0 1)\n\t}\n')
    for name, picture in (('chara4.mqo', 'fit1.png'), ('chara4big.mqo', 'big1.png')):
        names = [picture, './' + picture, './/' + picture, '././' + picture]
        text = 'Metasequoia Document\nFormat Text Ver 1.0\nMaterial 4 {\n'
        text += ''.join('\t' + (white % k) + ' tex("%s")\n' % n for k, n in enumerate(names)) + '}\n'
        text += ''.join('Object "o%d" {\n' % k + quad % (k, k) + '}\n' for k in range(4)) + 'Eof\n'
        open(os.path.join(out, name), 'w').write(text)
    # 800 joints, a few with channels, over 9,800 frames of short lines.
    joints = 800
    text = 'HIERARCHY\nROOT J0\n{\nOFFSET 0 0 0\nCHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n'
    for j in range(1, joints):
        text += 'JOINT J%d\n{\nOFFSET 0 1 0\nCHANNELS %s\n' % (j, '3 Zrotation Xrotation Yrotation' if j % 100 == 0 else '0')
    text += 'End Site\n{\nOFFSET 0 1 0\n' + '}\n' * (joints + 1)
    frames = 9800
    text += 'MOTION\nFrames: %d\nFrame Time: 0.0333333\n' % frames
    line = ' '.join(['1.5'] * 25) + '\n'
    text += line * frames
    open(os.path.join(out, 'wide.bvh'), 'w').write(text)
    x = 'xof 0303txt 0032\n'
    for j in range(0, joints, 8):
        x += 'Frame J%d {\n FrameTransformMatrix {\n  1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;\n }\n' % j
    x += 'Mesh m {\n 3;\n 0;0;0;,\n 1;0;0;,\n 0;1;0;;\n 1;\n 3;0,1,2;;\n'
    x += ' SkinWeights {\n  "J0";\n  3;\n  0,1,2;\n  1,1,1;\n  1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;\n }\n}\n'
    x += '}\n' * len(range(0, joints, 8))
    open(os.path.join(out, 'wide.x'), 'w').write(x)
    text = 'Metasequoia Document\nFormat Text Ver 1.0\nMaterial 1000 {\n'
    text += ''.join('\t' + (white % k) + '\n' for k in range(1000)) + '}\n'
    small = '\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n\tface 1 {\n\t\t3 V(0 1 2) M(%d)\n\t}\n'
    text += ''.join('Object "o%d" {\n' % k + small % (k % 1000) + '}\n' for k in range(1999)) + 'Eof\n'
    open(os.path.join(out, 'many.mqo'), 'w').write(text)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'cost_inputs')
