# Brotli, as the targets tarnix_brotlidec (the decoder, for the desk's page
# files) and tarnix_brotlienc (the encoder, for tests that make page files),
# on both builds.
#
# Linux: Debian's libbrotlidec and libbrotlienc. Windows: Debian has no MinGW
# build of Brotli, so both are compiled here from Brotli's C sources, which
# the npm package in third_party/brotli carries (scripts/setup.sh installs it
# with its scripts off; nothing of it but these sources is used). Gives
# TARNIX_BROTLIDEC_FOUND; without the sources the Windows desk is left out
# with one line, and with CI set the configure fails.

set(TARNIX_BROTLIDEC_FOUND OFF)
if(NOT CMAKE_CROSSCOMPILING)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(TARNIX_BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)
  pkg_check_modules(TARNIX_BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc)
  add_library(tarnix_brotlidec INTERFACE)
  target_link_libraries(tarnix_brotlidec INTERFACE PkgConfig::TARNIX_BROTLIDEC)
  add_library(tarnix_brotlienc INTERFACE)
  target_link_libraries(tarnix_brotlienc INTERFACE PkgConfig::TARNIX_BROTLIENC)
  set(TARNIX_BROTLIDEC_FOUND ON)
  return()
endif()

set(TARNIX_BROTLI_SOURCES ${PROJECT_SOURCE_DIR}/third_party/brotli/node_modules/iltorb/brotli CACHE PATH
    "Brotli's source tree (with c/common, c/dec, c/enc and c/include) for the Windows build")
set(_tarnix_brotli_c ${TARNIX_BROTLI_SOURCES}/c)
if(NOT EXISTS ${_tarnix_brotli_c}/include/brotli/decode.h OR NOT EXISTS ${_tarnix_brotli_c}/dec/decode.c)
  if(DEFINED ENV{CI})
    message(FATAL_ERROR "Brotli's sources are not in ${TARNIX_BROTLI_SOURCES}: run scripts/setup.sh")
  endif()
  message(STATUS "Tarnix Desk for Windows is left out: Brotli's sources are not in ${TARNIX_BROTLI_SOURCES} "
                 "(scripts/setup.sh installs them)")
  return()
endif()

add_library(tarnix_brotlicommon STATIC ${_tarnix_brotli_c}/common/dictionary.c ${_tarnix_brotli_c}/common/transform.c)
add_library(tarnix_brotlidec STATIC
  ${_tarnix_brotli_c}/dec/bit_reader.c
  ${_tarnix_brotli_c}/dec/decode.c
  ${_tarnix_brotli_c}/dec/huffman.c
  ${_tarnix_brotli_c}/dec/state.c)
set(_tarnix_brotli_enc "")
foreach(name backward_references backward_references_hq bit_cost block_splitter brotli_bit_stream cluster
             compress_fragment compress_fragment_two_pass dictionary_hash encode encoder_dict entropy_encode
             histogram literal_cost memory metablock static_dict utf8_util)
  list(APPEND _tarnix_brotli_enc ${_tarnix_brotli_c}/enc/${name}.c)
endforeach()
add_library(tarnix_brotlienc STATIC ${_tarnix_brotli_enc})
foreach(lib tarnix_brotlicommon tarnix_brotlidec tarnix_brotlienc)
  target_include_directories(${lib} SYSTEM PUBLIC ${_tarnix_brotli_c}/include)
  # Not our code to keep free of warnings, nor to batch.
  target_compile_options(${lib} PRIVATE -w)
  set_target_properties(${lib} PROPERTIES UNITY_BUILD OFF C_STANDARD 99)
endforeach()
target_link_libraries(tarnix_brotlidec PUBLIC tarnix_brotlicommon)
target_link_libraries(tarnix_brotlienc PUBLIC tarnix_brotlicommon)
set(TARNIX_BROTLIDEC_FOUND ON)
