# Run by ctest: swsysop has no caller, so neither the FOSSIL driver, its line
# and telnet code, nor libtelnet may end up in it.
#   cmake -DPROGRAM=path/to/swsysop -DNM=nm -P links_no_driver.cmake

execute_process(COMMAND ldd ${PROGRAM} OUTPUT_VARIABLE libraries RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "ldd ${PROGRAM} failed")
endif()
if(libraries MATCHES "libtelnet")
  message(FATAL_ERROR "${PROGRAM} links libtelnet:\n${libraries}")
endif()

execute_process(COMMAND ${NM} ${PROGRAM} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} ${PROGRAM} failed")
endif()
string(REGEX MATCHALL "[^\n]*(Fossil|Telnet|Line)(Call|Flush|Start|Open|Read|Write)[^\n]*"
  driver "${symbols}")
if(driver)
  list(JOIN driver "\n" driver)
  message(FATAL_ERROR "${PROGRAM} holds code of the driver:\n${driver}")
endif()
