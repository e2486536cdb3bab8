// The sdl backend: the device screen in an SDL window at an integer zoom; keyboard as the keypad
// and soft keys, mouse as the stylus.
#include <SDL.h>

#include <cstdlib>
#include <string>

#include "platform/win/win_internal.h"

namespace plat::win {
namespace {

// Picks one half of a "first,second" pair of SDL key names: for "F3,F4", index 0 gives F3 and 1
// gives F4. A list without a comma, or a name SDL doesn't know, gives the fallback.
SDL_Keycode KeyFromEnv(const char* list, int index, SDL_Keycode fallback) {
  if (!list) return fallback;
  std::string s = list;
  size_t comma = s.find(',');
  if (comma == std::string::npos) return fallback;
  std::string name = index == 0 ? s.substr(0, comma) : s.substr(comma + 1);
  SDL_Keycode k = SDL_GetKeyFromName(name.c_str());
  return k == SDLK_UNKNOWN ? fallback : k;
}

// The device screen and the SDL window differ in size by zoom_: Present stretches the buffer up to
// the window, and Stylus divides mouse positions back down. Poll turns SDL events into RawInput
// for its caller to handle.
class SdlBackend : public Backend {
 public:
  // In reverse order of creation, as the texture belongs to the renderer and that to the window.
  // The null checks let a backend whose Open failed halfway be destroyed too.
  ~SdlBackend() override {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool Open(const DeviceProfile& profile, int zoom) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    start_ = SDL_GetTicks64();
    // With no zoom given, takes the largest of 1 to 3 that fits the usable desktop: 240x320 on
    // 1280x800 gets 2, since 640 fits in height and 960 doesn't. Stays 1 if the bounds can't be
    // read.
    if (zoom <= 0) {
      zoom = 1;
      SDL_Rect bounds;
      if (SDL_GetDisplayUsableBounds(0, &bounds) == 0) {
        while (zoom < 3 && profile.width * (zoom + 1) <= bounds.w && profile.height * (zoom + 1) <= bounds.h)
          ++zoom;
      }
    }
    zoom_ = zoom;
    std::string title = "Nimbrel - " + std::string(profile.name.begin(), profile.name.end());
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               profile.width * zoom_, profile.height * zoom_, 0);
    if (!window_) return false;
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) return false;
    soft0_ = KeyFromEnv(std::getenv("NIMBREL_SOFTKEYS"), 0, SDLK_F1);
    soft1_ = KeyFromEnv(std::getenv("NIMBREL_SOFTKEYS"), 1, SDLK_F2);
    // Poll needs this to get the SDL_TEXTINPUT events for '#', '*' and '?'.
    SDL_StartTextInput();
    return MakeTexture(profile.width, profile.height);
  }

  BackendKind Kind() const override { return BackendKind::Sdl; }
  bool NeedsPolling() const override { return true; }
  std::uint64_t NowMs() override { return SDL_GetTicks64() - start_; }

  void Present(const std::uint8_t* pixels, int width, int height, int stride) override {
    // A frame of another size is dropped: SDL would read width_ by height_ pixels from the buffer
    // whatever its real size, and could run past its end.
    if (!texture_ || width != width_ || height != height_) return;
    SDL_UpdateTexture(texture_, nullptr, pixels, stride);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  void Resize(int width, int height) override {
    SDL_SetWindowSize(window_, width * zoom_, height * zoom_);
    MakeTexture(width, height);
  }

  void SetWaitCursor(bool wait) override {
    if (!waitCursor_) waitCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
    if (!arrowCursor_) arrowCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    SDL_SetCursor(wait ? waitCursor_ : arrowCursor_);
  }

  void Poll(std::vector<RawInput>* out) override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          out->push_back(RawInput{RawInput::Close});
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
          Key(e.key, out);
          break;
        case SDL_TEXTINPUT: {
          // '#', '*' and '?' come shifted on most keyboards: take them as typed.
          char c = e.text.text[0];
          if ((c == '#' || c == '*' || c == '?') && e.text.text[1] == 0) {
            // A text event has no release, so press and release are reported together.
            RawInput in{RawInput::Key, static_cast<UINT>(c), true};
            out->push_back(in);
            in.down = false;
            out->push_back(in);
          }
          break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          if (e.button.button != SDL_BUTTON_LEFT) break;
          Stylus(e.button.x, e.button.y, e.type == SDL_MOUSEBUTTONDOWN ? WM_LBUTTONDOWN : WM_LBUTTONUP, out);
          break;
        case SDL_MOUSEMOTION:
          // A stylus reports nothing while off the screen, so moves count only with the left
          // button held.
          if (e.motion.state & SDL_BUTTON_LMASK) Stylus(e.motion.x, e.motion.y, WM_MOUSEMOVE, out);
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED) S().screenDirty = true;
          break;
        default:
          break;
      }
    }
  }

 private:
  bool MakeTexture(int width, int height) {
    if (texture_) SDL_DestroyTexture(texture_);
    // The buffer Present gets must hold 32-bit ARGB pixels to match. If creation fails, texture_
    // is null and Present does nothing.
    texture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    width_ = width;
    height_ = height;
    return texture_ != nullptr;
  }

  void Stylus(int x, int y, UINT message, std::vector<RawInput>* out) {
    RawInput in;
    in.kind = RawInput::Stylus;
    in.x = x / zoom_;
    in.y = y / zoom_;
    in.message = message;
    out->push_back(in);
  }

  // Order matters: the Ctrl shortcuts come first, then the soft keys, which work even with a
  // modifier held, then other modified keys are dropped, and the rest goes by key name to the
  // keypad.
  void Key(const SDL_KeyboardEvent& k, std::vector<RawInput>* out) {
    bool down = k.type == SDL_KEYDOWN;
    SDL_Keycode sym = k.keysym.sym;
    Uint16 mod = k.keysym.mod;
    if (down && (mod & KMOD_CTRL) && sym == SDLK_r) {
      out->push_back(RawInput{RawInput::Rotate});
      return;
    }
    if (down && (mod & KMOD_CTRL) && sym == SDLK_h) {
      out->push_back(RawInput{RawInput::Hibernate});
      return;
    }
    if (down && (mod & KMOD_CTRL) && sym == SDLK_q) {
      out->push_back(RawInput{RawInput::Close});
      return;
    }
    if (sym == soft0_ || sym == soft1_) {
      // Holding a soft key presses it once, whereas auto-repeat of a keypad key passes on as
      // further presses.
      if (down && !k.repeat) {
        RawInput in;
        in.kind = RawInput::SoftKey;
        in.vk = sym == soft0_ ? 0 : 1;
        out->push_back(in);
      }
      return;
    }
    if (mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return;
    UINT vk = 0;
    if (!KeypadKeyFromName(SDL_GetKeyName(sym), (mod & KMOD_SHIFT) != 0, &vk)) return;
    RawInput in;
    in.kind = RawInput::Key;
    in.vk = vk;
    in.down = down;
    out->push_back(in);
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Cursor* waitCursor_ = nullptr;
  SDL_Cursor* arrowCursor_ = nullptr;
  int zoom_ = 1, width_ = 0, height_ = 0;
  Uint64 start_ = 0;
  SDL_Keycode soft0_ = SDLK_F1, soft1_ = SDLK_F2;
};

}  // namespace

// Null when SDL can't start or the window, renderer or texture can't be made; what was made is
// released with b.
std::unique_ptr<Backend> MakeSdlBackend(const DeviceProfile& profile, int zoom) {
  auto b = std::make_unique<SdlBackend>();
  if (!b->Open(profile, zoom)) return nullptr;
  return b;
}

}  // namespace plat::win
