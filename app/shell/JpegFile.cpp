#include "app/shell/JpegFile.h"
#include "platform/FileWriter.h"
#include "platform/ReadOpening.h"

#include <sys/stat.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace qor {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to the call.
struct TJpegErrors {
    jpeg_error_mgr Manager;
    std::jmp_buf Return;
};

[[noreturn]] void jpegErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<TJpegErrors*>(info->err)->Return, 1);
}

void jpegSilentMessage(j_common_ptr) {}

// The error manager that jumps back instead of ending the program and keeps its warnings to itself.
jpeg_error_mgr* jumpingErrors(TJpegErrors& errors) {
    jpeg_error_mgr* manager = jpeg_std_error(&errors.Manager);
    manager->error_exit = jpegErrorExit;
    manager->output_message = jpegSilentMessage;
    return manager;
}

// The compressor writes into a buffer libjpeg allocates; it is kept here until it is copied out.
struct TJpegOutput {
    unsigned char* Bytes = nullptr;
    unsigned long Size = 0;
    ~TJpegOutput() { std::free(Bytes); }
};

// Returns false when libjpeg gave up; the plain locals only, so that the jump skips no destructor.
bool compressRows(const QImage& rgb, int quality, TJpegOutput& output) {
    jpeg_compress_struct info{};
    TJpegErrors errors{};
    info.err = jumpingErrors(errors);
    if (setjmp(errors.Return) != 0) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &output.Bytes, &output.Size);
    info.image_width = static_cast<JDIMENSION>(rgb.width());
    info.image_height = static_cast<JDIMENSION>(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// The rows go into a picture held by pointer: the jump back from libjpeg must skip no destructor.
bool decompressRows(const std::vector<unsigned char>& bytes, QImage& picture) {
    jpeg_decompress_struct info{};
    TJpegErrors errors{};
    QImage* volatile rows = nullptr;
    info.err = jumpingErrors(errors);
    if (setjmp(errors.Return) != 0) {
        jpeg_destroy_decompress(&info);
        delete rows;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3) jpegErrorExit(reinterpret_cast<j_common_ptr>(&info));
    rows = new QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                      QImage::Format_RGB888);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rows->scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    picture = *rows;
    delete rows;
    return true;
}

}  // namespace

std::vector<uint8_t> EncodeJpeg(const QImage& picture, int quality) {
    if (picture.isNull()) return {};
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    TJpegOutput output;
    if (!compressRows(rgb, quality, output) || output.Bytes == nullptr) return {};
    return std::vector<uint8_t>(output.Bytes, output.Bytes + output.Size);
}

bool WriteJpegFileOnce(const QImage& picture, const std::string& path, int quality) {
    const std::vector<uint8_t> bytes = EncodeJpeg(picture, quality);
    if (bytes.empty()) return false;
    // Once: a picture that is there already is kept. The writer never leaves a picture cut short, which the
    // next run would take for a finished one.
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0) return false;
    return WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())).ok();
}

QImage ReadJpegFile(const std::string& path) {
    std::string read;
    if (!ReadFileBytes(path, read) || read.empty()) return {};
    const std::vector<unsigned char> bytes(read.begin(), read.end());
    QImage picture;
    if (!decompressRows(bytes, picture)) return {};
    return picture.convertToFormat(QImage::Format_RGB32);
}

}  // namespace qor
