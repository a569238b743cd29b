// Writes the client's simulation data file (ten minutes of a simulated 68-channel connection) to the given
// path, with the client's own data-file writer: make_demo_file demo/simulation.dat
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/SimulationDataFile.h"
#include "model/ProgramFolders.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.dat>\n", argv[0]);
        return 2;
    }
    const fs::path output = fs::absolute(argv[1]);
    std::error_code error;
    fs::create_directories(output.parent_path(), error);
    if (error) {
        std::fprintf(stderr, "cannot create the folder %s: %s\n", output.parent_path().c_str(),
                     error.message().c_str());
        return 1;
    }
    qor::ExeDir = output.parent_path().string();

    qor::TSimulationOptions options;
    options.DataFolder = output.parent_path().string();
    const qor::TSimulationResult result = qor::WriteSimulationDataFile(options);
    if (!result.Ok) {
        std::fprintf(stderr, "%s\n", result.ErrorText.c_str());
        return 1;
    }
    const fs::path written = result.FileName;
    fs::rename(written, output, error);
    if (error) {
        std::fprintf(stderr, "cannot move %s to %s: %s\n", written.c_str(), output.c_str(),
                     error.message().c_str());
        return 1;
    }
    fs::remove(written.parent_path(), error);  // the date folder the writer made, when it is empty now
    std::printf("%s\n", output.c_str());
    return 0;
}
