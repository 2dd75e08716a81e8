#pragma once

#include "vorn_version.h"

namespace vorn {

// The About box's lines. A run copies the product, notice and contact lines into the
// information report and the setup file, so both the About box and the run read them
// from here.
// The product's name and the program's version, as the About box shows them.
inline constexpr const char* kAboutProductLine = "Ostrelyn (Version " VORN_VERSION ")";
inline constexpr const char* kAboutPublicationNote =
    "An earlier version of this program was announced in VORN Project Notes, "
    "issue 1, pages 1-4.";
inline constexpr const char* kAboutNoticeLine = "\u00a9 2024-2026 The VORN Project";
inline constexpr const char* kAboutContactLine = "Contact: vorn-project@example.org";
inline constexpr const char* kAboutWebLine = "Web site: https://vorn.example.org";

}  // namespace vorn
