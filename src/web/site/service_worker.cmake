# Writes the page's service worker from its template (cmake -P, when the page is built):
#   -DTEMPLATE=page_service_worker.js.in  -DOUTPUT=.../page_service_worker.js
#   -DROOT=...        the folder the site's files are built in
#   -DFILES=a,b/c,... the site's files, as paths under ROOT
# The worker holds each file's SHA-256, and the build's: the SHA-256 of that list. So a
# change to any file makes another worker, which the browser takes as a new version.
string(REPLACE "," ";" files "${FILES}")
set(entries)
set(list_text "")
foreach(file ${files})
  file(SHA256 ${ROOT}/${file} hash)
  list(APPEND entries "  \"${file}\": \"${hash}\"")
  string(APPEND list_text "${file} ${hash}\n")
endforeach()
string(SHA256 VELDAN_BUILD "${list_text}")
list(JOIN entries ",\n" VELDAN_FILES)
configure_file(${TEMPLATE} ${OUTPUT}.tmp @ONLY)
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
