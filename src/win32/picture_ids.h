#pragma once
// Resource numbers of the pictures built into Tessal.scr (pictures.rc).
#define kDialogPictureId 101
#define kPreviewPictureId 102
#define kTextureBitmapId 103
#define kOptionOffBitmapId 104
#define kOptionOnBitmapId 105
