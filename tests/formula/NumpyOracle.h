#pragma once
// numpy float32 as the oracle of array results: the test's arrays go to raw files, a Python expression
// over them (a, b, c, ...) is evaluated in float32, and its samples come back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "main/TestSupport.h"

namespace qortest::formula {

inline constexpr const char* kPython = "/usr/bin/python3";

inline bool HaveNumpy() {
    int status = 1;
    runCommand(std::string(kPython) + " -c 'import numpy' 2>/dev/null", &status);
    return status == 0;
}

inline void WriteFloats(const std::string& path, const std::vector<float>& values) {
    std::vector<uint8_t> bytes(values.size() * sizeof(float));
    for (size_t i = 0; i < values.size(); ++i) {
        uint32_t bits = 0;
        std::memcpy(&bits, &values[i], sizeof bits);
        for (int k = 0; k < 4; ++k)
            bytes[i * 4 + static_cast<size_t>(k)] = static_cast<uint8_t>(bits >> (8 * k));
    }
    writeBytes(path, bytes);
}

inline std::vector<float> ReadFloats(const std::string& path) {
    const std::vector<uint8_t> bytes = readBytes(path);
    std::vector<float> values(bytes.size() / 4);
    for (size_t i = 0; i < values.size(); ++i) {
        uint32_t bits = 0;
        for (int k = 0; k < 4; ++k)
            bits |= static_cast<uint32_t>(bytes[i * 4 + static_cast<size_t>(k)]) << (8 * k);
        std::memcpy(&values[i], &bits, sizeof bits);
    }
    return values;
}

// Evaluates the Python expression over the arrays named a, b, c, ... (little-endian float32); np is
// numpy, f is np.float32. Each result is cut to the shortest array first (arrays are combined by index).
inline std::vector<float> NumpyResult(const ScratchDir& dir, const std::vector<std::vector<float>>& arrays,
                                      const std::string& expression) {
    std::string script = "import numpy as np\nf = np.float32\n";
    size_t shortest = arrays.empty() ? 0 : arrays[0].size();
    for (const auto& array : arrays) shortest = std::min(shortest, array.size());
    for (size_t i = 0; i < arrays.size(); ++i) {
        const std::string name(1, static_cast<char>('a' + i));
        const std::string path = dir.file(name + ".f32");
        WriteFloats(path, arrays[i]);
        script += name + " = np.fromfile('" + path + "', dtype='<f4')[:" + std::to_string(shortest) + "]\n";
    }
    const std::string out = dir.file("result.f32");
    script += "with np.errstate(all='ignore'):\n    r = np.asarray(" + expression + ", dtype=np.float32)\n";
    script += "r.astype('<f4').tofile('" + out + "')\n";
    writeText(dir.file("oracle.py"), script);
    int status = 1;
    const std::string output =
        runCommand(std::string(kPython) + " " + dir.file("oracle.py") + " 2>&1", &status);
    EXPECT_EQ(status, 0) << output;
    return ReadFloats(out);
}

}  // namespace qortest::formula
