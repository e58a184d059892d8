# Writes a text for the Windows archive with CRLF line ends (cmake -P):
#   -DINPUT=FILE -DOUTPUT=FILE      the file as it is
#   -DGROFF=PROGRAM as well         the manual page INPUT formatted as plain
#                                   text with its Windows wording (register
#                                   windows set to 1), 80 columns, no
#                                   overstriking or hyphenation, in UTF-8 with
#                                   a byte-order mark (so that every Notepad
#                                   shows its degree signs and accented
#                                   letters); any groff warning fails
if(DEFINED GROFF)
  execute_process(COMMAND ${GROFF} -ww -man -Tutf8 -P-c -P-b -P-u -rLL=78n -rHY=0 -rwindows=1 ${INPUT}
    OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
    message(FATAL_ERROR "groff failed on ${INPUT}: ${errors}")
  endif()
else()
  file(READ ${INPUT} text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
if(DEFINED GROFF)
  string(ASCII 239 187 191 byte_order_mark)
  set(text "${byte_order_mark}${text}")
endif()
file(WRITE ${OUTPUT} "${text}")
