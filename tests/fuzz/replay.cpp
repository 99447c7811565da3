// replay.cpp: a main for the fuzz targets without libFuzzer, so that any compiler builds them
// and the test suite runs them over their committed inputs. Each argument is a file, or a
// directory whose regular files are read in name order; every file is passed once to
// LLVMFuzzerTestOneInput. A property that fails aborts the program.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char **argv) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    for (int a = 1; a < argc; ++a) {
        if (fs::is_directory(argv[a])) {
            std::vector<std::string> here;
            for (const fs::directory_entry &e : fs::directory_iterator(argv[a]))
                if (e.is_regular_file()) here.push_back(e.path().string());
            std::sort(here.begin(), here.end());
            files.insert(files.end(), here.begin(), here.end());
        } else {
            files.push_back(argv[a]);
        }
    }
    for (const std::string &f : files) {
        std::ifstream in(f, std::ios::binary);
        if (!in) {
            fprintf(stderr, "replay: cannot read %s\n", f.c_str());
            return 2;
        }
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fprintf(stderr, "replay: %s\n", f.c_str());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    }
    printf("replay: %zu inputs, no fault\n", files.size());
    return files.empty() ? 1 : 0;
}
