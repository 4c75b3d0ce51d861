#pragma once
// Names of the built-in pictures in the program's resources (see resources_init.h).

namespace tessal::pictures {

// Still shown in the preview area: colour JPEG, 152 x 112.
inline constexpr char kPreviewStill[] = ":/tessal/preview.jpg";
// Landscape of the dialog's wave preview: 8-bit palette GIF, 335 x 143.
inline constexpr char kDialogPicture[] = ":/tessal/dialog.gif";
// Texture strip tiled over the settings panel: 24-bit BMP, 579 x 21.
inline constexpr char kTextureStrip[] = ":/tessal/texture.bmp";
// Option marks, selected and unselected: 24-bit BMP, 12 x 12.
inline constexpr char kOptionOn[] = ":/tessal/option_on.bmp";
inline constexpr char kOptionOff[] = ":/tessal/option_off.bmp";

// Button faces: 24-bit BMP, 64 x 25, of which only the outer 4 pixels are drawn.
inline constexpr char kFaceNormal[] = ":/tessal/face_normal.bmp";
inline constexpr char kFaceHighlight[] = ":/tessal/face_highlight.bmp";
inline constexpr char kFacePressed[] = ":/tessal/face_pressed.bmp";
inline constexpr char kFaceSelected[] = ":/tessal/face_selected.bmp";
inline constexpr char kFaceHighlightSelect[] = ":/tessal/face_highlightselect.bmp";
inline constexpr char kFaceDisable[] = ":/tessal/face_disable.bmp";

// Program icon, 48 x 48 and 256 x 256, with transparency.
inline constexpr char kIcon[] = ":/tessal/icon.png";
inline constexpr char kIcon256[] = ":/tessal/icon-256.png";

// Pointer over the home page label: 32 x 32 with transparency, pointing at its hot spot.
inline constexpr char kHandPointer[] = ":/tessal/hand.png";
inline constexpr int kHandHotSpotX = 10;
inline constexpr int kHandHotSpotY = 0;

}  // namespace tessal::pictures
