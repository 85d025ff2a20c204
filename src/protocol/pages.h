#pragma once
// The names of the pages a run writes, which the window looks for and opens. The names are
// file names (UTF-8), as the generator writes them; the window takes them back to CP932.

#include <cstddef>
#include <string>
#include <string_view>

namespace rukt::protocol {

inline constexpr std::string_view kPageExtension = ".HTM";
// The series of the ring form: TOUR000.HTM, TOUR001.HTM, ...
inline constexpr std::string_view kTourPrefix = "TOUR";

// The one page of an unsplit index: NAME.HTM. The extension is ASCII, so NAME may be in
// either form and the page is in that form.
std::string StarPageName(std::string_view name);

// The prefix of a split index: the first four bytes of the CP932 `name`, as a file name. A
// lead byte cut from its trail byte becomes "_", as text::ToFileName makes it.
std::string SplitPrefix(std::string_view cp932_name);

// Whether Windows takes the file name (UTF-8) for a device: CON, PRN, AUX, NUL, CONIN$,
// CONOUT$, COM1 to COM9 and LPT1 to LPT9 (also with the superscript digits 1 to 3), in any
// letter case, alone or before an extension ("CON.HTM", "nul.tar.gz", "COM1 .HTM"). Such a
// page is never written, on any system: pages are copied there.
bool IsReservedName(std::string_view file_name);

// Page `number` of a numbered series: "TOUR" 3 -> TOUR003.HTM, "Inde" 1000 -> Inde1000.HTM.
std::string NumberedPageName(std::string_view prefix, std::size_t number);

}  // namespace rukt::protocol
