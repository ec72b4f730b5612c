#include "cli/cli.hpp"

int main(int argc, char** argv) {
  return crewdesk::cli::run(argc, argv);
}
