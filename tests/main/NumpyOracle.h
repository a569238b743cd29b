#pragma once
// numpy/scipy as an independent oracle: a short Python script reads the test's numbers from a file (as the
// array `x`), leaves its answer in the variable `y`, and the numbers of `y` come back flattened. The
// system's own Python is called by its full path, since the one first on the PATH may lack numpy.
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "main/TestSupport.h"

namespace qortest {

inline constexpr const char* kSystemPython = "/usr/bin/python3";

// True when the system Python has numpy and scipy.
inline bool haveNumpyScipy() {
    int code = -1;
    runCommand(std::string(kSystemPython) + " -c 'import numpy, scipy.signal' >/dev/null 2>&1", &code);
    return code == 0;
}

// Runs `body` with numpy as np, scipy.signal as signal and the input as the float64 array x; returns the
// flattened y (complex values as re, im pairs). An empty result means the script failed.
inline std::vector<double> runNumpy(const std::string& body, const std::vector<double>& input = {}) {
    ScratchDir scratch;
    {
        std::ofstream data(scratch.file("x.txt"));
        data << std::setprecision(17);
        for (double v : input) data << v << "\n";
    }
    {
        std::ofstream script(scratch.file("oracle.py"));
        script << "import sys\nimport numpy as np\n"
               << (body.find("signal.") != std::string::npos ? "import scipy.signal as signal\n" : "")
               << (input.empty() ? "x = np.zeros(0)\n"
                                 : "x = np.atleast_1d(np.loadtxt(sys.argv[1], dtype=np.float64, ndmin=1))\n")
               << body << "\n"
               << "y = np.asarray(y)\n"
               << "if np.iscomplexobj(y): y = np.stack([y.real, y.imag], axis=-1)\n"
               << "print(' '.join(repr(float(v)) for v in y.flatten()))\n";
    }
    int code = -1;
    const std::string out = runCommand(
        std::string(kSystemPython) + " '" + scratch.file("oracle.py") + "' '" + scratch.file("x.txt") + "'",
        &code);
    std::vector<double> values;
    if (code != 0) return values;
    std::istringstream in(out);
    for (std::string word; in >> word;) values.push_back(std::stod(word));
    return values;
}

}  // namespace qortest
