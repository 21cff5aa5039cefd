#pragma once
// Textures and sprites. A texture keeps its RGBA pixels on the CPU and is uploaded to the
// GPU the first time a GL renderer draws with it, so textures can be made, loaded and
// inspected in headless runs exactly as in windowed ones.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace ts {

namespace render_detail {
class GlDevice;
}

enum class TextureFilter { Linear, Nearest };

class Texture {
 public:
  // A texture from `w` x `h` RGBA pixels (8 bits each, rows top first); the pixels are
  // copied. nullptr rgba gives opaque white.
  static std::shared_ptr<Texture> fromPixels(int w, int h, const uint8_t* rgba);
  // A PNG (or any stb_image format) file; nullptr and `error` set when it cannot be read.
  static std::shared_ptr<Texture> loadFile(const std::filesystem::path& file, std::string& error);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Size in pixels.
  int width() const { return width_; }
  int height() const { return height_; }
  Vec2 size() const { return Vec2(static_cast<float>(width_), static_cast<float>(height_)); }
  // RGBA bytes, rows top first.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  // Colour of one pixel (0..1), for tests and tools; (0,0) is top-left.
  Color pixel(int x, int y) const;
  // Replaces the pixels (size may change); the GPU copy is refreshed before the next draw.
  void setPixels(int w, int h, const uint8_t* rgba);
  // Replaces a rectangle of pixels (x, y from top-left; `rgba` holds w*h pixels). Only the
  // rectangles changed since the last draw go to the GPU (the box around them), once.
  void updateRegion(int x, int y, int w, int h, const uint8_t* rgba);
  TextureFilter filter = TextureFilter::Linear;
  // Name for messages (file name for loaded textures).
  std::string name;

 private:
  friend class render_detail::GlDevice;
  Texture() = default;
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
  // GPU copy: valid while glEpoch_ names the live GL context and glVersion_ == version_.
  mutable unsigned glId_ = 0;
  mutable uint64_t glEpoch_ = 0;
  mutable uint64_t glVersion_ = 0;
  uint64_t version_ = 1;
  // What changed since the GPU copy was made: everything (new pixels, maybe a new size) or
  // the box x0, y0, x1, y1 around the regions updated (empty when x0 >= x1).
  mutable bool changedAll_ = true;
  mutable int changed_[4] = {0, 0, 0, 0};
};

// A picture for the UI: a texture, a pixel rectangle in it and a pivot.
struct Sprite {
  std::shared_ptr<Texture> texture;
  // Pixel rectangle in the texture: x, y (top-left), width, height.
  Vec4 rect{0.0f};
  // Pivot as a fraction of the rectangle, (0,0) top-left; (0.5, 0.5) is the centre.
  Vec2 pivot{0.5f, 0.5f};
  std::string name;

  // The whole texture as one sprite.
  static std::shared_ptr<Sprite> fromTexture(std::shared_ptr<Texture> texture);
  // Size of the rectangle in pixels.
  Vec2 size() const { return Vec2(rect.z, rect.w); }
  // Texture coordinates of the rectangle as (u0, v0, u1, v1), (0,0) top-left.
  Vec4 uv() const;
};

// Writes RGBA pixels (rows top first) as a PNG. Slow (tens of milliseconds for a full
// screen): keep it out of per-frame paths. False when the file cannot be written.
bool writePng(const std::filesystem::path& file, int w, int h, const std::vector<uint8_t>& rgba);

}  // namespace ts
