# Fails with a clear message when the interface build is missing; otherwise records the
# time of its .stamp in OUTPUT (rewritten only on change, so the table regenerates only then).
# Run as: cmake -DWEB_DIR=... -DOUTPUT=... -P check_web_dir.cmake

if(NOT EXISTS "${WEB_DIR}/index.html")
  message(FATAL_ERROR "\nThe interface build is missing: ${WEB_DIR}/index.html does not exist.\n"
                      "Run `make web` first (or point -DCREWDESK_WEB_DIR at an interface build).\n")
endif()

set(stamp "no stamp")
if(EXISTS "${WEB_DIR}/.stamp")
  file(TIMESTAMP "${WEB_DIR}/.stamp" stamp "%Y-%m-%dT%H:%M:%S" UTC)
endif()
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL "${stamp}")
  file(WRITE "${OUTPUT}" "${stamp}")
endif()
