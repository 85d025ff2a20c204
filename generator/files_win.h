#pragma once
// What the Windows side of the file helpers decides from an entry's own attributes, apart so
// that tests can put to it what Wine cannot make (a reparse point).

#include <windows.h>

#include "generator/files.h"

namespace rukt::generator {

// The kind of an entry opened as itself (FILE_FLAG_OPEN_REPARSE_POINT), from its attributes
// and its GetFileType. A reparse point (a link, a junction) is kOther whatever it leads to:
// nothing is read, listed as a file or removed through one.
FileKind KindOfEntry(DWORD attributes, DWORD type);

}  // namespace rukt::generator
