// The control against QMovie on the same bytes in the same run, each pair reporting the ratio of
// the two times as a counter (below 1: the control is faster):
// - AniGifVsQMovie: loading and playing through a 20-frame 225 x 225 animation;
// - AniGifVsQMovieLoop: a further loop of that animation once it is loaded, as the turn clock
//   and the alarm light loop for a whole hand;
// - AniGifVsQMovieBuiltIn: loading every built-in animation once (every frame decoded).
#include "anigif/gif_writer.h"
#include "anigif/uc_ani_gif.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMovie>
#include <QPainter>
#include <QPoint>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

constexpr int kSize = 225;
constexpr int kFrames = 20;

// A ball moving over rings: full frames of 256 colours with some detail to decompress, and
// smaller frames at offsets that build on the first one.
const QByteArray &Animation()
{
    static const QByteArray bytes = [] {
        anigif::GifWriterImage image;
        image.width = kSize;
        image.height = kSize;
        image.loopCount = 0;
        for (int i = 0; i < 256; ++i)
            image.palette.push_back(
                static_cast<std::uint32_t>((i * 7 % 256) << 16 | (i * 13 % 256) << 8 | (255 - i)));
        for (int f = 0; f < kFrames; ++f) {
            anigif::GifWriterFrame frame;
            const bool full = f % 5 == 0;
            frame.width = full ? kSize : 120;
            frame.height = full ? kSize : 90;
            frame.left = full ? 0 : (f * 11) % (kSize - 120);
            frame.top = full ? 0 : (f * 7) % (kSize - 90);
            frame.delayCs = 4;
            frame.disposal = full ? 1 : (f % 2 ? 2 : 3);
            frame.transparentIndex = full ? -1 : 0;
            for (int y = 0; y < frame.height; ++y) {
                for (int x = 0; x < frame.width; ++x) {
                    const double dx = x + frame.left - 112 - 40 * std::cos(f * 0.3);
                    const double dy = y + frame.top - 112 - 40 * std::sin(f * 0.3);
                    const int ring = static_cast<int>(std::hypot(dx, dy)) + f;
                    frame.pixels.push_back(static_cast<std::uint8_t>(
                        !full && (x + y) % 3 == 0 ? 0 : 1 + (ring * 5 + (x ^ y) % 7) % 255));
                }
            }
            image.frames.push_back(std::move(frame));
        }
        const std::vector<std::uint8_t> gif = anigif::WriteGif(image);
        return QByteArray(reinterpret_cast<const char *>(gif.data()),
                          static_cast<qsizetype>(gif.size()));
    }();
    return bytes;
}

// Loads the bytes into a control and draws every frame in turn onto `target`.
void PlayControl(ucAniGIF &control, QImage &target)
{
    if (!control.LoadAnimatedGIF_Array(Animation()))
        std::abort();
    for (int k = 1; k <= control.FrameCount(); ++k) {
        if (k > 1)
            control.SetAction(3);
        control.render(&target, QPoint(), QRegion(), QWidget::RenderFlags());
    }
}

void PlayMovie(QImage &target)
{
    QByteArray bytes = Animation();
    QBuffer buffer(&bytes);
    QMovie movie(&buffer, "gif");
    QPainter painter(&target);
    // The animation loops: QMovie would wrap to the first frame again.
    for (int k = 0; k < kFrames; ++k) {
        if (!movie.jumpToNextFrame())
            std::abort();
        painter.drawImage(0, 0, movie.currentImage());
    }
}

struct Player
{
    Player() : target(kSize, kSize, QImage::Format_ARGB32_Premultiplied)
    {
        control.setAutoFillBackground(false);
        control.SetStretch(4);
        control.SetDelayAnimation(0);
        target.fill(0);
    }
    ucAniGIF control;
    QImage target;
};

void BM_AniGifLoadAndPlay(benchmark::State &state)
{
    Player p;
    for (auto _ : state) {
        PlayControl(p.control, p.target);
        benchmark::DoNotOptimize(p.target.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_AniGifLoadAndPlay)->Unit(benchmark::kMillisecond);

void BM_QMovieLoadAndPlay(benchmark::State &state)
{
    QImage target(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        PlayMovie(target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_QMovieLoadAndPlay)->Unit(benchmark::kMillisecond);

// Both in each iteration, so that they share the machine's state; the time is the control's.
// `control` and `movie` run one round each and return the nanoseconds it took.
template<typename Control, typename Movie>
void RunPair(benchmark::State &state, Control control, Movie movie)
{
    qint64 ours = 0, theirs = 0;
    for (auto _ : state) {
        const qint64 a = control();
        const qint64 b = movie();
        ours += a;
        theirs += b;
        state.SetIterationTime(static_cast<double>(a) / 1e9);
    }
    state.counters["control_ms"] =
        benchmark::Counter(static_cast<double>(ours) / 1e6, benchmark::Counter::kAvgIterations);
    state.counters["qmovie_ms"] =
        benchmark::Counter(static_cast<double>(theirs) / 1e6, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] =
        theirs > 0 ? static_cast<double>(ours) / static_cast<double>(theirs) : 0;
}

template<typename Work> qint64 Timed(Work work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed();
}

void BM_AniGifVsQMovie(benchmark::State &state)
{
    Player p;
    QImage movieTarget(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    RunPair(
        state, [&] { return Timed([&] { PlayControl(p.control, p.target); }); },
        [&] { return Timed([&] { PlayMovie(movieTarget); }); });
}
BENCHMARK(BM_AniGifVsQMovie)->UseManualTime()->Unit(benchmark::kMillisecond);

// One more loop of frames already loaded: the control steps through its frames, QMovie plays
// on (it wraps to the first frame, as the animation loops endlessly).
void BM_AniGifVsQMovieLoop(benchmark::State &state)
{
    Player p;
    if (!p.control.LoadAnimatedGIF_Array(Animation()))
        std::abort();
    QImage movieTarget(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    QByteArray bytes = Animation();
    QBuffer buffer(&bytes);
    QMovie movie(&buffer, "gif");
    QPainter painter(&movieTarget);
    RunPair(
        state,
        [&] {
            return Timed([&] {
                for (int k = 0; k < kFrames; ++k) {
                    p.control.SetAction(3);
                    p.control.render(&p.target, QPoint(), QRegion(), QWidget::RenderFlags());
                }
            });
        },
        [&] {
            return Timed([&] {
                for (int k = 0; k < kFrames; ++k) {
                    if (!movie.jumpToNextFrame())
                        std::abort();
                    painter.drawImage(0, 0, movie.currentImage());
                }
            });
        });
}
BENCHMARK(BM_AniGifVsQMovieLoop)->UseManualTime()->Unit(benchmark::kMillisecond);

// The program's own animations: every built-in picture of more than one frame.
const std::vector<QByteArray> &BuiltInAnimations()
{
    static const std::vector<QByteArray> animations = [] {
        std::vector<QByteArray> out;
        const QDir dir(QStringLiteral(":/pictures"));
        for (const QString &name : dir.entryList({QStringLiteral("*.gif")}, QDir::Files)) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            QBuffer buffer;
            buffer.setData(bytes);
            if (QImageReader(&buffer, "gif").imageCount() > 1)
                out.push_back(bytes);
        }
        return out;
    }();
    return animations;
}

// Loading decodes every frame in both: the control at its load (DelayAnimation 0), QMovie as it
// steps through the frames once.
void BM_AniGifVsQMovieBuiltIn(benchmark::State &state)
{
    const std::vector<QByteArray> &animations = BuiltInAnimations();
    if (animations.empty()) {
        state.SkipWithError("no built-in animations");
        return;
    }
    Player p;
    RunPair(
        state,
        [&] {
            return Timed([&] {
                for (const QByteArray &bytes : animations) {
                    if (!p.control.LoadAnimatedGIF_Array(bytes))
                        std::abort();
                }
            });
        },
        [&] {
            return Timed([&] {
                for (const QByteArray &gif : animations) {
                    QByteArray bytes = gif;
                    QBuffer buffer(&bytes);
                    QMovie movie(&buffer, "gif");
                    for (int k = 0, n = movie.frameCount(); k < n; ++k) {
                        if (!movie.jumpToNextFrame())
                            std::abort();
                    }
                }
            });
        });
    state.counters["animations"] = static_cast<double>(animations.size());
}
BENCHMARK(BM_AniGifVsQMovieBuiltIn)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
