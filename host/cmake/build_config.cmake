# Turns config/build.json (and the update key from config/local.json) into a C++ source.
# Run as: cmake -DBUILD_JSON=... -DLOCAL_JSON=... -DDEV_SERVER=ON|OFF -DOUTPUT=... -P build_config.cmake
# Only public settings are taken; the secrets in config/local.json never enter the host.

file(READ "${BUILD_JSON}" build)

function(get_setting out)
  string(JSON value ERROR_VARIABLE err GET "${build}" ${ARGN})
  if(err)
    message(FATAL_ERROR "config/build.json: missing setting ${ARGN}: ${err}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(cpp_literal out value)
  if(value MATCHES "[\r\n\t\"\\\\]")
    message(FATAL_ERROR "config/build.json: the value \"${value}\" contains characters not allowed in a setting")
  endif()
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

get_setting(product_name product name)
get_setting(display_name product displayName)
get_setting(version product version)
get_setting(bundle_id product bundleId)
get_setting(scheme host scheme)
get_setting(origin host origin)
get_setting(dev_server_url host devServerUrl)
get_setting(update_endpoint update endpoint)
get_setting(update_public_key update publicKey)

if(update_public_key STREQUAL "" AND EXISTS "${LOCAL_JSON}")
  file(READ "${LOCAL_JSON}" local)
  string(JSON update_public_key ERROR_VARIABLE err GET "${local}" updatePublicKey)
  if(err)
    set(update_public_key "")
  endif()
endif()
if(update_public_key STREQUAL "")
  message(WARNING "No update public key is configured (config/build.json update.publicKey and "
                  "config/local.json updatePublicKey are empty): updates cannot be installed.")
endif()

if(DEV_SERVER)
  set(dev_server true)
else()
  set(dev_server false)
endif()

set(fields product_name display_name version bundle_id scheme origin dev_server_url update_endpoint update_public_key)
set(body "")
foreach(field IN LISTS fields)
  cpp_literal(literal "${${field}}")
  string(APPEND body "    .${field} = ${literal},\n")
endforeach()

set(content "// Generated from config/build.json by host/cmake/build_config.cmake. Do not edit.
#include \"core/assembly/build_config.hpp\"

namespace crewdesk::host::generated {
namespace {
constexpr BuildConfig kBuildConfig{
${body}    .dev_server = ${dev_server},
};
}  // namespace

const BuildConfig& build_config() noexcept { return kBuildConfig; }

}  // namespace crewdesk::host::generated
")

set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL content)
  file(WRITE "${OUTPUT}" "${content}")
endif()
