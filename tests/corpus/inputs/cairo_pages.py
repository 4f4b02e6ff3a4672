# Draws the same two pages with cairo to PostScript, EPS and PDF: text,
# paths, a gradient and an image (which cairo writes as ASCII85 data).
import math
import sys

import cairo


def image():
    size = 48
    img = cairo.ImageSurface(cairo.FORMAT_RGB24, size, size)
    data = img.get_data()
    stride = img.get_stride()
    for y in range(size):
        for x in range(size):
            o = y * stride + x * 4
            data[o] = (x * 5) % 256          # blue
            data[o + 1] = (y * 5) % 256      # green
            data[o + 2] = ((x ^ y) * 9) % 256  # red
    img.mark_dirty()
    return img


def draw(ctx, page):
    ctx.set_source_rgb(1, 1, 1)
    ctx.paint()
    ctx.set_source_rgb(0, 0, 0)
    ctx.select_font_face("sans-serif")
    ctx.set_font_size(18)
    ctx.move_to(20, 40)
    ctx.show_text("cairo page %d: (parentheses) \\ 100%%" % page)
    grad = cairo.LinearGradient(20, 60, 220, 160)
    grad.add_color_stop_rgb(0, 0.9, 0.2, 0.1)
    grad.add_color_stop_rgb(1, 0.1, 0.3, 0.9)
    ctx.set_source(grad)
    ctx.rectangle(20, 60, 200, 100)
    ctx.fill()
    ctx.set_source_rgb(0, 0.4, 0)
    ctx.set_line_width(3)
    ctx.arc(300, 110, 50, 0, 2 * math.pi)
    ctx.stroke()
    ctx.save()
    ctx.translate(40, 190)
    ctx.scale(3, 3)
    ctx.set_source_surface(image(), 0, 0)
    ctx.paint()
    ctx.restore()


def main():
    kind, path = sys.argv[1], sys.argv[2]
    w, h = 400, 360
    if kind == "pdf":
        surface = cairo.PDFSurface(path, w, h)
    else:
        surface = cairo.PSSurface(path, w, h)
        surface.set_eps(kind == "eps")
    ctx = cairo.Context(surface)
    pages = 1 if kind == "eps" else 2
    for page in range(1, pages + 1):
        draw(ctx, page)
        ctx.show_page()
    surface.finish()


main()
