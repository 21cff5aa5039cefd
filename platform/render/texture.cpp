/*
 * Keeps texture pixels on the CPU and records what changed, so that the GPU copy can be refreshed
 * later. Decoded files take the same route as raw pixels, through fromPixels into setPixels.
 * Replacing the image raises a version number and marks everything changed, while a region update
 * raises the version and widens one dirty box. Sprites turn a pixel rectangle into texture
 * coordinates.
 */
#include "platform/render/texture.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cassert>
#include <cstring>

#include "platform/render/gl_device.h"

namespace ts {

std::shared_ptr<Texture> Texture::fromPixels(int w, int h, const uint8_t* rgba) {
  auto t = std::shared_ptr<Texture>(new Texture());
  t->setPixels(w, h, rgba);
  return t;
}

std::shared_ptr<Texture> Texture::loadFile(const std::filesystem::path& file, std::string& error) {
  int w = 0, h = 0, channels = 0;
  // The final 4 makes stb deliver RGBA whatever the file holds, which is the layout setPixels
  // reads; `channels` only receives the file's own count.
  stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
  if (!data) {
    const char* why = stbi_failure_reason();
    error = std::string("cannot read image: ") + (why ? why : "unknown reason");
    return nullptr;
  }
  auto t = fromPixels(w, h, data);
  stbi_image_free(data);
  t->name = file.filename().string();
  return t;
}

Texture::~Texture() { render_detail::GlDevice::releaseTexture(*this); }

Color Texture::pixel(int x, int y) const {
  assert(x >= 0 && y >= 0 && x < width_ && y < height_);
  // Four bytes a pixel, row after row: in a texture 10 wide, pixel (2, 1) starts at byte (1 * 10 +
  // 2) * 4 = 48.
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::setPixels(int w, int h, const uint8_t* rgba) {
  assert(w >= 0 && h >= 0);
  width_ = w;
  height_ = h;
  const size_t n = static_cast<size_t>(w) * h * 4;
  if (rgba) pixels_.assign(rgba, rgba + n);
  else pixels_.assign(n, 255);
  ++version_;
  changedAll_ = true;
}

void Texture::updateRegion(int x, int y, int w, int h, const uint8_t* rgba) {
  assert(x >= 0 && y >= 0 && x + w <= width_ && y + h <= height_);
  for (int row = 0; row < h; ++row)
    std::memcpy(&pixels_[(static_cast<size_t>(y + row) * width_ + x) * 4],
                rgba + static_cast<size_t>(row) * w * 4, static_cast<size_t>(w) * 4);
  // An empty region leaves the version and the box untouched.
  if (w <= 0 || h <= 0) return;
  ++version_;
  int* c = changed_;
  // An empty box is replaced, not merged, since its zeros would stretch the union to the top-left
  // corner. Otherwise the box grows: 2,2..4,4 joined with a 2x2 region at 8,1 gives 2,1..10,4.
  if (c[0] >= c[2]) {
    c[0] = x, c[1] = y, c[2] = x + w, c[3] = y + h;
  } else {
    c[0] = std::min(c[0], x), c[1] = std::min(c[1], y);
    c[2] = std::max(c[2], x + w), c[3] = std::max(c[3], y + h);
  }
}

std::shared_ptr<Sprite> Sprite::fromTexture(std::shared_ptr<Texture> texture) {
  auto s = std::make_shared<Sprite>();
  if (texture) {
    s->rect = Vec4(0.0f, 0.0f, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
    s->name = texture->name;
  }
  s->texture = std::move(texture);
  return s;
}

Vec4 Sprite::uv() const {
  if (!texture || texture->width() == 0 || texture->height() == 0) return Vec4(0, 0, 1, 1);
  const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
  // `rect` holds a size, not a far corner, hence the sums: 32x32 at (64, 0) in a 128x64 texture
  // gives (0.5, 0, 0.75, 0.5).
  return Vec4(rect.x / w, rect.y / h, (rect.x + rect.z) / w, (rect.y + rect.w) / h);
}

bool writePng(const std::filesystem::path& file, int w, int h, const std::vector<uint8_t>& rgba) {
  if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * h * 4) return false;
  return stbi_write_png(file.string().c_str(), w, h, 4, rgba.data(), w * 4) != 0;
}

}  // namespace ts
