// Writes a rendered picture as a PNG file for the render tools, replacing any file of that name,
// and says on standard output whether it did.

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace png_file
{
    inline bool write (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        const auto written = out.openedOk() && png.writeImageToStream (image, out);
        std::cout << (written ? "wrote " : "could not write ") << file.getFullPathName() << std::endl;
        return written;
    }
}
