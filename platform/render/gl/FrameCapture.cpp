#include "platform/render/FrameCapture.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/core/Debug.h"
#include "platform/render/RenderSystem.h"

namespace platform {

namespace {

// Frames waiting for a worker: enough to ride out a slow disk, few enough to stay small
// (about 2 MB each at 540x960).
constexpr size_t kMaxWaiting = 8;

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void Chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t n) {
    Put32(out, static_cast<uint32_t>(n));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (n) out.insert(out.end(), data, data + n);
    Put32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(n + 4))));
}

// An RGB PNG of the frame (its alpha says nothing a viewer needs), deflated at zlib's fastest
// level. Each row is stored as its difference from the pixel to its left, which makes the flat
// and smoothly shaded areas of a game frame shrink well at almost no cost.
bool EncodePng(const Image& img, std::vector<uint8_t>& out) {
    const int w = img.width, h = img.height;
    const size_t stride = static_cast<size_t>(w) * 3 + 1;
    std::vector<uint8_t> raw(stride * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        uint8_t* row = &raw[stride * static_cast<size_t>(y)];
        const uint8_t* src = &img.rgba[static_cast<size_t>(y) * static_cast<size_t>(w) * 4];
        row[0] = 1;  // "Sub"
        uint8_t pr = 0, pg = 0, pb = 0;
        for (int x = 0; x < w; ++x) {
            const uint8_t r = src[x * 4], g = src[x * 4 + 1], b = src[x * 4 + 2];
            row[1 + x * 3] = static_cast<uint8_t>(r - pr);
            row[2 + x * 3] = static_cast<uint8_t>(g - pg);
            row[3 + x * 3] = static_cast<uint8_t>(b - pb);
            pr = r, pg = g, pb = b;
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 1) !=
        Z_OK)
        return false;
    out.clear();
    out.reserve(packedSize + 64);
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.insert(out.end(), signature, signature + 8);
    std::vector<uint8_t> header;
    Put32(header, static_cast<uint32_t>(w));
    Put32(header, static_cast<uint32_t>(h));
    header.insert(header.end(),
                  {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, standard filters, no interlace
    Chunk(out, "IHDR", header.data(), header.size());
    Chunk(out, "IDAT", packed.data(), packedSize);
    Chunk(out, "IEND", nullptr, 0);
    return true;
}

}  // namespace

bool FrameCapture::PrepareFolder(const std::string& folder, std::string& error) {
    std::error_code ec;
    if (folder.empty()) {
        error = "no folder named";
        return false;
    }
    if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec)) {
        error = "it is not a folder";
        return false;
    }
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

std::string FrameCapture::PathFor(const std::string& folder, int64_t frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(frame));
    return (std::filesystem::path(folder) / name).string();
}

FrameCapture::FrameCapture(std::string folder, int every)
    : folder_(std::move(folder)), every_(std::max(1, every)) {
    // Encoding a frame takes longer than drawing one: a few workers keep up with every frame,
    // and leave the rest of the machine alone.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned n = std::clamp(cores / 2, 1u, 4u);
    for (unsigned i = 0; i < n; ++i) workers_.emplace_back([this] { Work(); });
}

FrameCapture::~FrameCapture() {
    Finish();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void FrameCapture::OnAfterLateUpdate() {
    // Asked before the frame is drawn, so only the frames taken are kept for reading back.
    wanted_ = (Engine::Instance().frame() - 1) % every_ == 0;
    if (wanted_) RenderSystem::KeepNextFrame();
}

void FrameCapture::OnEndOfFrame() {
    if (!wanted_) return;
    wanted_ = false;
    Job job;
    job.frame = Engine::Instance().frame();
    if (!RenderSystem::ReadFrame(job.image)) return;  // nothing was drawn (paused, or no renderer)
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return jobs_.size() < kMaxWaiting; });
    jobs_.push_back(std::move(job));
    lock.unlock();
    ready_.notify_one();
}

void FrameCapture::Work() {
    std::vector<uint8_t> png;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            ++busy_;
        }
        room_.notify_all();
        const std::string path = PathFor(folder_, job.frame);
        bool ok = EncodePng(job.image, png);
        if (ok) {
            std::ofstream f(path, std::ios::binary | std::ios::trunc);
            f.write(reinterpret_cast<const char*>(png.data()),
                    static_cast<std::streamsize>(png.size()));
            ok = static_cast<bool>(f);
        }
        std::lock_guard lock(mutex_);
        --busy_;
        if (ok) {
            ++written_;
        } else {
            ++failed_;
            if (!reportedFailure_) {
                reportedFailure_ = true;
                Debug::LogError("capture: cannot write '" + path +
                                "'; later frames are tried still");
            }
        }
        room_.notify_all();
    }
}

bool FrameCapture::Finish() {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return jobs_.empty() && busy_ == 0; });
    return failed_ == 0;
}

int64_t FrameCapture::written() const {
    std::lock_guard lock(mutex_);
    return written_;
}

int64_t FrameCapture::failed() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

}  // namespace platform
