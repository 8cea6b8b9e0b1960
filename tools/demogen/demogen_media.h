#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "demogen_canvas.h"
#include "demogen_theora.h"

// The media writers of the demo data generator: JPEG pictures and JNG cards (libjpeg), Ogg Vorbis
// music (libsndfile), Ogg Theora clips (libtheoraenc), WAV tones and header-only Flash movies.
// Each writes the same bytes for the same input, so the demo can be regenerated file for file.
namespace demogen {

// Writes the bytes to a file, replacing it. False with a reason in `error` when it failed.
bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

// The canvas as a baseline JPEG (JFIF, RGB, alpha dropped) of the given quality (1 to 100).
std::vector<uint8_t> encodeJpeg(const Canvas& canvas, int quality);
bool writeJpeg(const std::string& path, const Canvas& canvas, int quality, std::string& error);

// The canvas as a JNG picture without alpha: the signature, a JHDR chunk (size, colour type 10,
// 8-bit samples, baseline JPEG), the JPEG stream in one JDAT chunk, and IEND.
std::vector<uint8_t> encodeJng(const Canvas& canvas, int quality);

// Mono 16-bit PCM samples (-1 .. 1, clipped) as a WAV file.
bool writeWav(const std::string& path, const std::vector<float>& samples, int rate, std::string& error);

// Mono samples (-1 .. 1) as Ogg Vorbis through libsndfile at a Vorbis quality of 0 to 1. The
// stream's serial number, which libsndfile picks at random, is set to a fixed one afterwards (page
// checksums rewritten), so that the file's bytes depend on the samples only.
bool writeOggVorbis(const std::string& path, const std::vector<float>& samples, int rate, double quality,
                    std::string& error);

// Sets the serial number of every page of an Ogg stream and recomputes the page checksums. False
// when the bytes are not a sequence of whole Ogg pages.
bool setOggSerial(std::vector<uint8_t>& ogg, uint32_t serial);

// A Flash movie of a header only: "FWS", version, file length, the frame rectangle in twips, the
// frame rate (8.8 fixed point), the frame count, and the End tag.
std::vector<uint8_t> encodeSwfHeaderOnly(int width, int height, int framesPerSecond, int frameCount);

// Encodes `frames` frames of the format, each filled by `fill`, and writes the Ogg Theora file.
bool writeTheora(const std::string& path, const theora::Format& format, int frames, const theora::Fill& fill,
                 std::string& error);

}  // namespace demogen
