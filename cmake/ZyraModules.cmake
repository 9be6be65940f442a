# The client modules: one manifest each, api/<folder>/module.toml. The list of
# modules (ZYRA_MODULES, in binding order) and what each layer builds of a
# module come from the manifests through tools/genmodule.py; a new module's
# folders and manifest are found without editing any list here.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(ZYRA_GENERATED ${CMAKE_BINARY_DIR}/generated)
set(ZYRA_GENERATED_INCLUDE ${ZYRA_GENERATED}/include)
set(ZYRA_GENERATED_API ${ZYRA_GENERATED}/api)
set(ZYRA_GENMODULE ${PROJECT_SOURCE_DIR}/tools/genmodule.py)
file(GLOB ZYRA_MODULE_MANIFESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/api/*/module.toml)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZYRA_MODULE_MANIFESTS} ${ZYRA_GENMODULE})
execute_process(
  COMMAND ${Python3_EXECUTABLE} ${ZYRA_GENMODULE} cmake ${ZYRA_MODULE_MANIFESTS}
          --out ${ZYRA_GENERATED}/modules.cmake
  RESULT_VARIABLE _genmodule_rc)
if(NOT _genmodule_rc EQUAL 0)
  message(FATAL_ERROR "tools/genmodule.py could not read the module manifests")
endif()
include(${ZYRA_GENERATED}/modules.cmake)

# What tools/genmodule.py makes of module m for one layer (native, adapter):
# the rule, and the outputs in the variable named by out_var.
function(_zyra_genmodule m layer out_var)
  string(TOUPPER ${layer} upper)
  set(outputs)
  foreach(out ${ZYRA_MODULE_${m}_${upper}_OUTPUTS})
    list(APPEND outputs ${ZYRA_GENERATED}/${out})
  endforeach()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND Python3::Interpreter ${ZYRA_GENMODULE} ${layer} ${ZYRA_MODULE_${m}_MANIFEST}
            --gen ${ZYRA_GENERATED}
    DEPENDS ${ZYRA_GENMODULE} ${PROJECT_SOURCE_DIR}/tools/genfiles.py ${ZYRA_MODULE_${m}_MANIFEST}
    COMMENT "Generating the ${layer} parts of ${ZYRA_MODULE_${m}_NAME}"
    VERBATIM)
  set(${out_var} ${outputs} PARENT_SCOPE)
endfunction()

# zyra_module_native(<folder>): the module's native sources (api/<folder>/*.cpp),
# its enumerations (api/<folder>/enumerations.txt) and what the manifest
# generates for the native layer, added to zyra_native.
function(zyra_module_native m)
  set(name ${ZYRA_MODULE_${m}_NAME})
  string(TOUPPER ${name} upper)
  set(generated)
  if(ZYRA_MODULE_${m}_ENUMS)
    set(table ${PROJECT_SOURCE_DIR}/api/${m}/enumerations.txt)
    set(enums ${ZYRA_GENERATED_INCLUDE}/zyraApi/${name}Enums.h
              ${ZYRA_GENERATED_INCLUDE}/zyraApiPython/${name}Enums.h
              ${ZYRA_GENERATED_INCLUDE}/zyraApi/${name}ErrorTexts.inc)
    add_custom_command(
      OUTPUT ${enums}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${ZYRA_GENERATED_INCLUDE}/zyraApi
              ${ZYRA_GENERATED_INCLUDE}/zyraApiPython
      COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/genenums.py ${table}
              --native ${ZYRA_GENERATED_INCLUDE}/zyraApi/${name}Enums.h
              --adapter ${ZYRA_GENERATED_INCLUDE}/zyraApiPython/${name}Enums.h
              --texts ${ZYRA_GENERATED_INCLUDE}/zyraApi/${name}ErrorTexts.inc
              --guard ${upper}_ENUMS
      DEPENDS ${PROJECT_SOURCE_DIR}/tools/genenums.py ${PROJECT_SOURCE_DIR}/tools/genfiles.py ${table}
      COMMENT "Generating the ${name} enumerations"
      VERBATIM)
    list(APPEND generated ${enums})
  endif()
  _zyra_genmodule(${m} native outputs)
  list(APPEND generated ${outputs})
  add_custom_target(zyra_${m}_native_generated DEPENDS ${generated})
  add_dependencies(zyra_native zyra_${m}_native_generated)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/api/${m}/*.cpp)
  target_sources(zyra_native PRIVATE ${sources} ${ZYRA_GENERATED}/api/${m}/${name}Module.cpp)
  target_include_directories(zyra_native PRIVATE ${PROJECT_SOURCE_DIR}/api/${m}
                                                 ${ZYRA_GENERATED_API}/${m})
endfunction()

# zyra_module_adapter(<folder>): the module's adapter sources
# (adapter/<folder>/*.cpp), its record tables (adapter/<folder>/records, in
# manifest order) and what the manifest generates for the adapter layer,
# added to zyra_adapter. Called in adapter/, where zyra_records lives.
function(zyra_module_adapter m)
  set(name ${ZYRA_MODULE_${m}_NAME})
  foreach(entry ${ZYRA_MODULE_${m}_RECORDS})
    string(REPLACE ":" ";" entry ${entry})
    list(GET entry 0 header)
    list(GET entry 1 table)
    zyra_records(${header} ${m}/records/${table})
  endforeach()
  set(_record_sources ${_record_sources} PARENT_SCOPE)
  set(_record_tables ${_record_tables} PARENT_SCOPE)
  _zyra_genmodule(${m} adapter outputs)
  set(ZYRA_RECORD_HEADERS ${ZYRA_RECORD_HEADERS} ${outputs} CACHE INTERNAL "")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${m}/*.cpp)
  set(_module_sources ${_module_sources} ${sources} ${ZYRA_GENERATED}/adapter/${m}/${name}Module.cpp
      PARENT_SCOPE)
  set(_module_includes ${_module_includes} ${PROJECT_SOURCE_DIR}/api/${m} ${ZYRA_GENERATED_API}/${m}
      PARENT_SCOPE)
endfunction()
