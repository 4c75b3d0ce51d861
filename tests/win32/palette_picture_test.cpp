// The GIF decoding of the Windows build (the imaging component) gives the palette
// indices and colours that giflib gives the Linux build for the dialog's picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/pixels/palette_picture.h"

namespace tessal {
namespace {

uint64_t Fnv(const uint8_t* p, size_t n) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

std::vector<uint8_t> DialogGif() {
  const char* root = std::getenv("TESSAL_SOURCE_DIR");
  std::string path = std::string(root ? root : ".") + "/resources/pictures/dialog.gif";
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), {});
}

TEST(PalettePictureWic, TheDialogPictureAsGiflibReadsIt) {
  const std::vector<uint8_t> bytes = DialogGif();
  ASSERT_FALSE(bytes.empty());
  std::string error;
  const auto p = DecodeGif(bytes, &error);
  ASSERT_TRUE(p) << error;
  EXPECT_EQ(p->width, 335);
  EXPECT_EQ(p->height, 143);
  EXPECT_EQ(p->stride, 336);
  ASSERT_EQ(p->palette.size(), 256u);
  // The Linux build's figures for the same file (indices with padding, then colours).
  uint64_t colours = 1469598103934665603ull;
  for (uint32_t c : p->palette) colours = (colours ^ c) * 1099511628211ull;
  EXPECT_EQ(Fnv(p->indices.data(), p->indices.size()), 0x8c7a109e03e1a087ull);
  EXPECT_EQ(colours, 0xe70448dba0d9a4b3ull);
}

TEST(PalettePictureWic, DataThatIsNoGifIsRefusedWithAReason) {
  const std::vector<uint8_t> bytes = DialogGif();
  ASSERT_GT(bytes.size(), 40u);
  const std::vector<std::vector<uint8_t>> bad = {
      {}, {'G', 'I', 'F'}, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20), {0x89, 'P', 'N', 'G'}};
  for (const auto& b : bad) {
    std::string error;
    EXPECT_FALSE(DecodeGif(b, &error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace tessal
