/*
 * Shows a picture in an X window through an image whose pixels lie in memory shared with the X
 * server. Open checks that the display and visual suit this and takes the window. Pixels then
 * hands out the memory for the caller to fill, and Show has the server copy the given bands and
 * waits until it has done so. Without SDL's X11 driver the methods are stubs and Open returns
 * false.
 */
#include "platform/sdl/x11_picture.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

#include <cstdlib>
#include <cstring>

#include "platform/sdl/x11_watch.h"

namespace korvidex {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

Display* AsDisplay(void* display) { return static_cast<Display*>(display); }

// Shared memory reaches only an X server on this machine: a display named ":N" or "unix:N".
bool LocalDisplay() {
  const char* name = std::getenv("DISPLAY");
  return name != nullptr && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
}

// Set while attaching a segment: the server's refusal comes back as a request error.
bool attach_failed = false;
// Xlib's error handler is process-wide and gets no object, so the result goes through this flag.
// While it is installed, any request error counts as a refusal.
int NoteAttachFailure(Display* /*display*/, XErrorEvent* /*error*/) {
  attach_failed = true;
  return 0;
}

}  // namespace

X11Picture::~X11Picture() { Close(); }

void X11Picture::Close() {
  if (display_ == nullptr) return;
  // A display that is gone takes the window's resources with it; only the segment is ours.
  if (X11Watch::Lost()) {
    if (image_ != nullptr) XFree(image_);
    if (shm_ != nullptr) shmdt(static_cast<XShmSegmentInfo*>(shm_)->shmaddr);
    delete static_cast<XShmSegmentInfo*>(shm_);
  } else {
    FreeImage();
    XFreeGC(AsDisplay(display_), static_cast<GC>(gc_));
  }
  display_ = nullptr;
  image_ = nullptr;
  shm_ = nullptr;
}

bool X11Picture::Open(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  if (!LocalDisplay() || XShmQueryExtension(display) != True) return false;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) return false;
  const Visual* visual = attributes.visual;
  // The scaler writes 0xAARRGGBB; the server must read it as 32-bit pixels of that layout.
  int formats = 0;
  XPixmapFormatValues* format_list = XListPixmapFormats(display, &formats);
  int bits_per_pixel = 0;
  for (int i = 0; i < formats; ++i) {
    // Depth and storage size differ: a 24-bit window usually has its pixels in 32 bits. A depth
    // that is not listed leaves 0 and is refused below.
    if (format_list[i].depth == attributes.depth) bits_per_pixel = format_list[i].bits_per_pixel;
  }
  if (format_list != nullptr) XFree(format_list);
  if (bits_per_pixel != 32 || visual->red_mask != 0xff0000 || visual->green_mask != 0xff00 ||
      visual->blue_mask != 0xff) {
    return false;
  }
  display_ = display;
  window_ = info.info.x11.window;
  visual_ = attributes.visual;
  depth_ = attributes.depth;
  gc_ = XCreateGC(display, window_, 0, nullptr);
  // The bars are the window's own background, painted by the server.
  XSetWindowBackground(display, window_, 0);
  return true;
}

void X11Picture::FreeImage() {
  if (image_ == nullptr) return;
  auto* shm = static_cast<XShmSegmentInfo*>(shm_);
  XShmDetach(AsDisplay(display_), shm);
  XDestroyImage(static_cast<XImage*>(image_));
  // Waits until the server has carried out the detach before the memory is unmapped here.
  // XDestroyImage left the pixels alone, as they belong to the segment.
  XSync(AsDisplay(display_), False);
  shmdt(shm->shmaddr);
  delete shm;
  image_ = nullptr;
  shm_ = nullptr;
}

uint32_t* X11Picture::Pixels(int width, int height, int& pitch_bytes) {
  auto* image = static_cast<XImage*>(image_);
  if (image != nullptr && image->width == width && image->height == height) {
    pitch_bytes = image->bytes_per_line;
    return reinterpret_cast<uint32_t*>(image->data);
  }
  FreeImage();
  Display* display = AsDisplay(display_);
  auto* shm = new XShmSegmentInfo{};
  image = XShmCreateImage(display, static_cast<Visual*>(visual_), static_cast<unsigned>(depth_), ZPixmap, nullptr,
                          shm, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (image == nullptr) {
    delete shm;
    return nullptr;
  }
  // The row length comes from XShmCreateImage, so the size is known only now: 640 x 480 at 32 bits
  // takes 2560 * 480 = 1228800 bytes.
  shm->shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
  shm->shmaddr = shm->shmid < 0 ? reinterpret_cast<char*>(-1) : static_cast<char*>(shmat(shm->shmid, nullptr, 0));
  if (shm->shmaddr == reinterpret_cast<char*>(-1)) {
    // A segment that was made but not mapped would outlive the process unless it is removed here.
    if (shm->shmid >= 0) shmctl(shm->shmid, IPC_RMID, nullptr);
    XDestroyImage(image);
    delete shm;
    return nullptr;
  }
  image->data = shm->shmaddr;
  shm->readOnly = False;
  attach_failed = false;
  // This XSync brings in errors of earlier requests while the usual handler is still in place; the
  // one after the attach makes a refusal arrive before that handler is put back.
  XSync(display, False);
  XErrorHandler previous = XSetErrorHandler(&NoteAttachFailure);
  XShmAttach(display, shm);
  XSync(display, False);
  XSetErrorHandler(previous);
  // Removed now, the segment goes when both the server and this process let go of it.
  shmctl(shm->shmid, IPC_RMID, nullptr);
  if (attach_failed) {
    XDestroyImage(image);
    shmdt(shm->shmaddr);
    delete shm;
    return nullptr;
  }
  // Reached only on success, so after a failure image_ stays null: Show draws nothing and the next
  // Pixels call tries again.
  image_ = image;
  shm_ = shm;
  pitch_bytes = image->bytes_per_line;
  return reinterpret_cast<uint32_t*>(image->data);
}

void X11Picture::Show(int width, int height, const PictureRect& picture, const std::vector<PictureRect>& bands,
                      bool bars) {
  if (image_ == nullptr || X11Watch::Lost()) return;
  Display* display = AsDisplay(display_);
  if (bars) {
    const int right = picture.x + picture.width;
    const int bottom = picture.y + picture.height;
    const PictureRect around[] = {{0, 0, width, picture.y},
                                  {0, bottom, width, height - bottom},
                                  {0, picture.y, picture.x, picture.height},
                                  {right, picture.y, width - right, picture.height}};
    for (const PictureRect& bar : around) {
      // XClearArea takes a width or height of 0 as reaching to the window's edge, so an empty bar
      // would wipe the picture. In a 1000 x 600 window with an 800 x 600 picture at x = 100, the
      // top and bottom bars are empty and the side bars are 100 wide.
      if (bar.width > 0 && bar.height > 0) {
        XClearArea(display, window_, bar.x, bar.y, static_cast<unsigned>(bar.width),
                   static_cast<unsigned>(bar.height), False);
      }
    }
  }
  for (const PictureRect& band : bands) {
    // The image starts at the picture's corner, so a band at window row 150 with the picture at
    // row 100 comes from image row 50.
    XShmPutImage(display, window_, static_cast<GC>(gc_), static_cast<XImage*>(image_), band.x - picture.x,
                 band.y - picture.y, band.x, band.y, static_cast<unsigned>(band.width),
                 static_cast<unsigned>(band.height), False);
  }
  // The image is written again only after the server has read it.
  XSync(display, False);
}

#else

X11Picture::~X11Picture() = default;
void X11Picture::Close() {}
bool X11Picture::Open(SDL_Window* /*window*/) { return false; }
void X11Picture::FreeImage() {}
uint32_t* X11Picture::Pixels(int /*width*/, int /*height*/, int& /*pitch_bytes*/) { return nullptr; }
void X11Picture::Show(int /*width*/, int /*height*/, const PictureRect& /*picture*/,
                      const std::vector<PictureRect>& /*bands*/, bool /*bars*/) {}

#endif

}  // namespace korvidex
