#pragma once
// The program's pictures, painted in code so that each shows exactly what it
// stands for and nothing is taken from elsewhere.
#include <QIcon>
#include <QPixmap>

namespace nw::pictures {

// The pixmaps are painted at the screens' device pixel ratio, the icons at
// whatever size and ratio they are shown.

// Tree pictures by index: 0 closed folder, 1 hard disk, 2 CD-ROM drive,
// 3 network drive, 4 removable drive, 5 open folder.
QPixmap tree(int index);

QPixmap closedFolder();
QPixmap program();
QPixmap plainFile();

QIcon apply();      // two yellow circular arrows
QIcon quit();       // a red square with a red cross
QIcon selectAll();  // a green four-pointed star

// The program's own icon (a sheet with the two yellow arrows), for the window.
QIcon application();

}  // namespace nw::pictures
