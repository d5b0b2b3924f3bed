#pragma once

namespace tessarin {

// Where a capture stands when it has no new frame yet.
enum class CaptureProgress {
    // Taking its picture as usual: a frame comes within a moment or not at all.
    Working,
    // The desktop is answering a request (it may be asking the user): no time limit, a
    // notification comes with the answer.
    AwaitingDesktop,
    // The desktop (or the user through it) refused to hand out the screen's picture.
    Refused,
    // The user closed the desktop's own screenshot dialog without taking a picture.
    Cancelled,
    // The capture failed for good; asking again on this object gives nothing.
    Failed,
};

}  // namespace tessarin
