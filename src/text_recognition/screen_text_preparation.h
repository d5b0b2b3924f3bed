#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

namespace tessarin {

// A framed region of the screen made ready for the text recognition engine, which reads dark
// text on a light background best when a line of text is some 30 to 40 pixels high.
struct PreparedScreenText {
    QImage image;           // Format_Grayscale8: dark on light, enlarged, with a light margin
    int scale = 1;          // how many times the region was enlarged
    bool inverted = false;  // the region had light text on a dark background
    int lineHeight = 0;     // the height of a typical text line in the region's pixels; 0: none
};

// True when most of a grey picture is dark (light text on a dark background).
bool isLightOnDark(const QImage& grey);

// The median height in pixels of the bands of rows that hold dark marks on the light background
// of a grey picture (its text lines); 0 when it holds none.
int typicalLineHeight(const QImage& greyDarkOnLight);

// How many times a region of this size whose text lines are lineHeight pixels high is enlarged:
// screen text of 12 to 16 pixels three or two times, text of 25 pixels and more not at all, and
// never beyond a size the engine reads in reasonable time.
int textScaleFactor(int lineHeight, QSize regionSize);

// The pixels of area in a Format_Grayscale8 picture with margin rows and columns of the grey
// level background round them: the engine finds lines more reliably with some background round
// the text.
QImage withBackgroundMargin(const QImage& grey, const QRect& area, int margin, int background);

// The engine's input for a region of screen pixels (device pixels, whatever the display scale).
PreparedScreenText prepareScreenText(const QImage& screenPixels);

}  // namespace tessarin
