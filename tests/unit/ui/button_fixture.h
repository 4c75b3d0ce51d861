#pragma once
// Doubles and pictures shared by the button tests.

#include <QtGui/QFocusEvent>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <memory>
#include <string>
#include <vector>

#include "ui/skinned_button.h"
#include "ui/fonts.h"
#include "doubles/fake_pointer_query.h"

namespace tessal::test {

class FakeSite : public ContainerSite {
 public:
  StoredFont AmbientFont() const override { return ambient; }
  void PropertyChanged(std::string_view name) override { changed.emplace_back(name); }
  StoredFont ambient{"Ambient Sans", 9.0, 400, false, false, false, 1};
  std::vector<std::string> changed;
};

// A 64 x 25 picture whose every pixel tells where it came from: red = 4 x column,
// green = 10 x row, blue = the face's number, so a copied pixel can be traced back.
inline QImage TracePicture(int faceNumber) {
  QImage img(kFacePictureWidth, kFacePictureHeight, QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgb(4 * x, 10 * y, 16 + 32 * faceNumber));
  return img;
}
inline int TraceX(QRgb p) { return qRed(p) / 4; }
inline int TraceY(QRgb p) { return qGreen(p) / 10; }
inline int TraceFace(QRgb p) { return (qBlue(p) - 16) / 32; }

// A shown window holding one button with traceable pictures.
struct ButtonHost {
  explicit ButtonHost(int w = 81, int h = 25) {
    pointer.px = 10;
    pointer.py = 20;
    window = std::make_unique<QWidget>();
    window->resize(300, 200);
    button = new Command(window.get(), pointer, site);
    for (int i = 0; i < 6; ++i) button->SetFacePicture(static_cast<CommandFace>(i), TracePicture(i));
    button->setGeometry(20, 30, w, h);
    window->show();
  }
  // Pointer over the button (the tick then sees it inside) or elsewhere.
  void PointerInside() { pointer.under = static_cast<const QWidget*>(button); }
  void PointerOutside() { pointer.under = window.get(); }
  // As the settings dialog sets its buttons up: a stored caption and font, then Initialize.
  void RestoreAndInitialize() {
    PropertyStore store;
    store.Put("caption", std::string("OK"));
    store.Put("font", FromQFont(UiFont()));
    button->Restore(store);
    button->Initialize();
  }
  // The focus arriving by keyboard, delivered straight to the button.
  void FocusIn() {
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(button, &in);
  }
  int ShownFace() const {
    auto f = button->ShownFace();
    return f ? static_cast<int>(*f) : -1;
  }

  FakePointer pointer;
  FakeSite site;
  std::unique_ptr<QWidget> window;
  Command* button = nullptr;
};

}  // namespace tessal::test
