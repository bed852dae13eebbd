// bvdb: inspects, checks and creates security database and list files.
#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
    CLI::App app{"bvdb: Brimvault security database and list files"};
    app.set_version_flag("--version", "bvdb 0.1.0");
    CLI11_PARSE(app, argc, argv);
    return 0;
}
