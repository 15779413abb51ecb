#pragma once

#include "ManualSource.h"

#include <string>

// Sets a ManualSource as an A4 PDF with Pango and cairo: a cover, the contents with links, then
// the chapters, with a footer on every page after the cover and the chapters and sections as
// the document's outline. Text is set in the product's faces (Inter, JetBrains Mono).
class Typesetter
{
public:
    // Pictures are looked up in pictureFolder.
    Typesetter (const ManualSource& source, std::string pictureFolder);

    // False with the reason in error: a face that is not installed, a picture that cannot be
    // read, broken inline markup, or a PDF that cannot be written.
    bool write (const std::string& pdfPath, std::string& error);

private:
    const ManualSource& source;
    std::string pictureFolder;
};
