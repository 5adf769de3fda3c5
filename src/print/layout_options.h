// The page-layout options of the settings, edited from the print dialog in
// a box over the text; the changes last for the one print command.
#pragma once

// False when the user ended the command with Esc.
[[nodiscard]] bool editPageLayout();
