#pragma once
// Resource numbers shared by the resource script and the code.

#define RUKT_ICON_RESOURCE 1

#ifdef __cplusplus
namespace rukt::win32 {
inline constexpr int kIconResource = RUKT_ICON_RESOURCE;
}
#endif
