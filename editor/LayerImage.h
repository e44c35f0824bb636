#pragma once

#include <juce_graphics/juce_graphics.h>

// A component's cached layer: an image at the screen's scale (its size in physical pixels), into
// which the layer is drawn once, and which is copied back over the component's own size.
namespace layer_image
{
    // An opaque image for width x height component pixels at the scale, at least 1 x 1 pixels;
    // whoever draws into it scales its graphics context by the scale.
    inline juce::Image make (int width, int height, float scale, const juce::ImageType& type = juce::NativeImageType())
    {
        return juce::Image (juce::Image::RGB, juce::jmax (1, juce::roundToInt ((float) width * scale)),
                            juce::jmax (1, juce::roundToInt ((float) height * scale)), false, type);
    }

    // Draws the layer over width x height component pixels: pixel for pixel at a scale of 1,
    // otherwise stretched at the ratio of the sizes, as JUCE draws its own cached images.
    inline void draw (juce::Graphics& g, const juce::Image& layer, int width, int height, float scale)
    {
        if (juce::approximatelyEqual (scale, 1.0f))
            g.drawImageAt (layer, 0, 0);
        else
            g.drawImageTransformed (layer, juce::AffineTransform::scale ((float) width / (float) layer.getWidth(),
                                                                         (float) height / (float) layer.getHeight()));
    }
}
