#pragma once
// The one way a text reaches FLTK: as FLTK will show it literally, whatever
// it holds. FLTK 1.3 reads "@" in three ways, depending on where the text
// goes:
//   - a label (boxes, the notice, Label1) takes "@name" at its start or
//     after its last "@" as a symbol, and drops what follows an "@" inside
//     it; "@@" is one "@" there, to both its drawing and its measuring;
//   - a row of a browser (List1) takes "@" at its start as a format ("@b"
//     bold, "@C1" red, ...) until "@." ends the formats; the rest is drawn
//     as it is;
//   - a window's caption goes to the X server as it is.
#include <string>

enum class FltkPlace { Label, Row, WindowCaption };

std::string FltkLiteral(const std::string& text, FltkPlace place);
