#!/usr/bin/python3
"""Pages drawn straight from LibreOffice's print layout, without a PDF, against the PDF export.

LibreOffice's own way to draw a Writer page into a picture is its graphic export
(writer_png_Export: the page's print rendering recorded and played onto a bitmap). This loads
one document in a headless soffice of its own and prints the CPU seconds soffice spends on:
the load, two whole-document PDF exports (the first one also lays the document out for
printing), and the first N pages (at most all) through the graphic export at 96 dpi (A4 size, stored PNG, no
compression, so that drawing is timed and not encoding). LibreOffice 7.4's graphic export ignores
a page range and draws the page the view cursor stands on, so the cursor is moved to each page.

Usage: bench/direct_draw.py DOCUMENT PAGES
Needs python3-uno and libreoffice-draw (the graphic export filters), neither of which the
program uses. soffice is stopped after $FOLIVANE_OFFICE_TIMEOUT seconds (300).
"""
import os
import subprocess
import sys
import tempfile
import threading
import time

import uno
from com.sun.star.beans import PropertyValue


def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    document, pages = os.path.abspath(sys.argv[1]), int(sys.argv[2])
    limit = int(os.environ.get("FOLIVANE_OFFICE_TIMEOUT", "300"))
    work = tempfile.TemporaryDirectory()
    port = 20000 + os.getpid() % 20000
    command = ["/usr/lib/libreoffice/program/soffice.bin", "-env:UserInstallation=" + uno.systemPathToFileUrl(work.name + "/profile"),
               "--headless", "--norestore", "--nologo", f"--accept=socket,host=127.0.0.1,port={port};urp;"]
    # A new profile makes soffice.bin end with 81, asking to be started again.
    first = subprocess.run(command + ["--terminate_after_init"], timeout=limit)
    if first.returncode not in (0, 81):
        sys.exit(f"soffice failed to start (status {first.returncode})")
    office = subprocess.Popen(command)
    watchdog = threading.Timer(limit, office.kill)
    watchdog.start()
    try:
        def cpu():
            fields = open(f"/proc/{office.pid}/stat").read().rsplit(")", 1)[1].split()
            return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        context = None
        for _ in range(300):
            try:
                context = resolver.resolve(f"uno:socket,host=127.0.0.1,port={port};urp;StarOffice.ComponentContext")
                break
            except Exception:
                if office.poll() is not None:
                    sys.exit("soffice ended before it could be reached")
                time.sleep(0.2)
        if context is None:
            sys.exit("soffice could not be reached within 60 s")
        desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)

        start = cpu()
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(document), "_blank", 0, (prop("Hidden", True),))
        loaded = cpu()
        pdf = []
        for i in range(2):
            before = cpu()
            doc.storeToURL(uno.systemPathToFileUrl(f"{work.name}/print{i}.pdf"), (prop("FilterName", "writer_pdf_Export"),))
            pdf.append(cpu() - before)
        cursor = doc.getCurrentController().getViewCursor()
        cursor.jumpToLastPage()
        pages = min(pages, cursor.getPage())
        data = uno.Any("[]com.sun.star.beans.PropertyValue",
                       (prop("PixelWidth", 794), prop("PixelHeight", 1123), prop("Compression", 0)))
        before = cpu()
        for page in range(1, pages + 1):
            cursor.jumpToPage(page)
            doc.storeToURL(uno.systemPathToFileUrl(f"{work.name}/page{page}.png"),
                           (prop("FilterName", "writer_png_Export"), prop("FilterData", data)))
        drawn = cpu() - before
        doc.close(True)
        print(f"{os.path.basename(document)}: soffice CPU s: load {loaded - start:.2f}; PDF export of every page "
              f"{pdf[0]:.2f} (first, with the print layout), {pdf[1]:.2f} (again); graphic export of {pages} "
              f"page(s) {drawn:.2f}, {1000 * drawn / pages:.0f} ms a page")
    finally:
        watchdog.cancel()
        office.kill()
        office.wait()


if __name__ == "__main__":
    main()
