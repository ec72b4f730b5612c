#include "cli/cli.h"

int main(int argc, char** argv) {
  return crewdesk::cli::run(argc, argv);
}
