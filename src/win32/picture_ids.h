#pragma once
// Resource numbers of the pictures built into Tessal.scr (pictures.rc).
#define kDialogPictureId 101
#define kPreviewPictureId 102
#define kTextureBitmapId 103
#define kOptionOffBitmapId 104
#define kOptionOnBitmapId 105
// The push button's six faces, in the order of CommandFace.
#define kFaceNormalBitmapId 106
#define kFaceHighlightBitmapId 107
#define kFacePressedBitmapId 108
#define kFaceDisableBitmapId 109
#define kFaceSelectedBitmapId 110
#define kFaceHighlightSelectBitmapId 111
