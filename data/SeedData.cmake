# Seeds the data folder and the language choice of a build: what is already there
# is never replaced.
if(NOT EXISTS "${DATA_DIR}/pathDBase.imp")
  file(COPY "${SOURCE_DIR}/pathDBase.imp" DESTINATION "${DATA_DIR}")
endif()
if(NOT EXISTS "${PROGRAM_DIR}/LANGz.lng")
  file(COPY "${SOURCE_DIR}/LANGz.lng" DESTINATION "${PROGRAM_DIR}")
endif()
set(database "${DATA_DIR}/data.db")
if(NOT EXISTS "${database}")
  file(MAKE_DIRECTORY "${DATA_DIR}")
  # The index of the sending order lives in a file of its own: the program runs the same
  # statement on a database made without it.
  execute_process(COMMAND "${SQLITE3}" -bail "${database}.new" ".read ${SOURCE_DIR}/schema.sql"
                          ".read ${SOURCE_DIR}/send_order_index.sql" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    file(REMOVE "${database}.new")
    message(FATAL_ERROR "cannot create ${database}")
  endif()
  file(RENAME "${database}.new" "${database}")
endif()
