#pragma once
// One of glibc's iconv converters, the reference the kanji converter tests
// compare with.

#include <gtest/gtest.h>
#include <iconv.h>

#include <vector>

namespace zv_test {

class Glibc
{
public:
    using Bytes = std::vector<unsigned char>;

    Glibc(const char* to, const char* from) : cd(iconv_open(to, from)) {}
    ~Glibc()
    {
        if (ok())
            iconv_close(cd);
    }
    Glibc(const Glibc&) = delete;
    Glibc& operator=(const Glibc&) = delete;

    bool ok() const { return cd != iconv_t(-1); }
    // The whole conversion, or false when glibc refuses the input.
    bool run(const Bytes& in, Bytes* out)
    {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char buf[4096];
        char* ip = const_cast<char*>(reinterpret_cast<const char*>(in.data()));
        size_t il = in.size();
        char* op = buf;
        size_t ol = sizeof buf;
        if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1) ||
            iconv(cd, nullptr, nullptr, &op, &ol) == size_t(-1))
            return false;
        out->assign(buf, op);
        return true;
    }
    // The conversion; empty when glibc refuses the input.
    Bytes operator()(const Bytes& in)
    {
        Bytes out;
        if (!run(in, &out))
            out.clear();
        return out;
    }
    // Code points (the converter must write UCS-4BE); empty when glibc refuses.
    std::vector<int> codes(const Bytes& in)
    {
        Bytes b;
        std::vector<int> out;
        if (run(in, &b))
            for (size_t i = 0; i + 3 < b.size(); i += 4)
                out.push_back(b[i] << 24 | b[i + 1] << 16 | b[i + 2] << 8 | b[i + 3]);
        return out;
    }
    // The single code point of the input (UCS-4BE out), or -1.
    int code(const Bytes& in)
    {
        Bytes b;
        if (!run(in, &b) || b.size() != 4)
            return -1;
        return b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3];
    }

private:
    iconv_t cd;
};

} // namespace zv_test

#define REQUIRE_GLIBC(g)                                                                                     \
    do {                                                                                                     \
        if (!(g).ok())                                                                                       \
            GTEST_SKIP() << "glibc has no such iconv converter";                                             \
    } while (0)
