/*
 * Writes a generated Metasequoia text model for the benchmarks to load. zv_BenchSphereDivisions
 * turns the object count into one ring and segment count shared by every sphere.
 * zv_BenchWriteCharacter uses those counts to emit the document header, then for each object a
 * vertex chunk and a quadrangle face chunk, then Eof. Every line ends in CR LF.
 */
#pragma once
// The generated character the application benchmarks load: a column of spheres of radius
// 1.5, two per level, sharing about 20,000 quadrangles.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

const int zv_kBenchFacesPerCharacter = 20000;

// The rings and segments of each object's sphere, so that the character has about
// zv_kBenchFacesPerCharacter quadrangles.
inline void zv_BenchSphereDivisions(int objects, int* rings, int* segments)
{
    // The face budget is split evenly, then rings are chosen near the square root of half of it,
    // so segments come out about twice the rings. For 4 objects: 5000 faces, 50 rings, 100
    // segments, exactly 20000 quads. For 7: 2857 faces, 37 rings, 77 segments, 2849 each. The
    // floors of 2 and 3 only apply when objects is very large. Objects must be above zero.
    const int faces = zv_kBenchFacesPerCharacter / objects;
    *rings = std::max(2, static_cast<int>(std::sqrt(faces / 2.0)));
    *segments = std::max(3, faces / *rings);
}

inline void zv_BenchWriteCharacter(const std::string& name, int objects)
{
    const double kPi = 3.14159265358979323846;
    std::ofstream out(name, std::ios::binary);
    out << "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\n";
    int rings = 0, segments = 0;
    zv_BenchSphereDivisions(objects, &rings, &segments);
    for (int o = 0; o < objects; ++o) {
        // Odd objects sit at x = 1.5 and even ones at x = -1.5. Each pair rises 3 units: objects 0
        // and 1 at y = 2, objects 2 and 3 at y = 5.
        const double cx = (o % 2) * 3.0 - 1.5, cy = 2.0 + (o / 2) * 3.0, r = 1.5;
        // Rows run from ring 0 to ring rings inclusive, so there are rings + 1 rows. Each pole row
        // writes the same point segments times.
        out << "Object \"part" << o << "\" {\r\n\tvertex " << (rings + 1) * segments << " {\r\n";
        for (int i = 0; i <= rings; ++i) {
            const double t = kPi * i / rings;
            for (int j = 0; j < segments; ++j) {
                const double p = 2.0 * kPi * j / segments;
                out << "\t\t" << cx + r * std::sin(t) * std::cos(p) << " " << cy + r * std::cos(t) << " "
                    << r * std::sin(t) * std::sin(p) << "\r\n";
            }
        }
        out << "\t}\r\n\tface " << rings * segments << " {\r\n";
        for (int i = 0; i < rings; ++i)
            for (int j = 0; j < segments; ++j) {
                // The (j + 1) % segments wraps the last segment back to column 0. Adding segments
                // moves to the next ring. With 100 segments, i = 0 and j = 99 give the quad 99 0
                // 100 199.
                const int a = i * segments + j, b = i * segments + (j + 1) % segments;
                out << "\t\t4 V(" << a << " " << b << " " << b + segments << " " << a + segments << ")\r\n";
            }
        out << "\t}\r\n}\r\n";
    }
    out << "Eof\r\n";
}
