; Script-Fu for the GIMP peer test, run by gimp-console in batch mode:
;   (kv-peer dir)
; 1. opens dir/ours.psd, describes it in dir/ours.txt and saves what GIMP made
;    of it as dir/ours_by_gimp.psd;
; 2. makes a document of its own (below), saves it as dir/gimp.psd and
;    describes it in dir/gimp.txt.
; A description has one line an item, top first, a group before its contents:
;   depth group|layer x y width height opacity visible name

(define (kv-number n) (number->string (inexact->exact (round n))))

(define (kv-walk items depth port)
  (for-each
    (lambda (item)
      (let ((group (= 1 (car (gimp-item-is-group item))))
            (offsets (gimp-drawable-offsets item)))
        (display (string-append (number->string depth) (if group " group " " layer ")
                                (kv-number (car offsets)) " " (kv-number (cadr offsets)) " "
                                (kv-number (car (gimp-drawable-width item))) " "
                                (kv-number (car (gimp-drawable-height item))) " "
                                (kv-number (car (gimp-layer-get-opacity item))) " "
                                (kv-number (car (gimp-item-get-visible item))) " "
                                (car (gimp-item-get-name item)) "\n")
                 port)
        (if group (kv-walk (vector->list (cadr (gimp-item-get-children item))) (+ depth 1) port))))
    items))

(define (kv-describe image file)
  (let ((port (open-output-file file)))
    (kv-walk (vector->list (cadr (gimp-image-get-layers image))) 0 port)
    (close-output-port port)))

(define (kv-save-psd image file)
  (file-psd-save RUN-NONINTERACTIVE image (car (gimp-image-get-active-drawable image)) file file 0 0))

; A layer of w x h at (x, y) filled with colour, with a rectangle of the second
; colour at (rx, ry) of rw x rh in layer coordinates.
(define (kv-layer image parent name x y w h colour second rx ry rw rh opacity)
  (let ((layer (car (gimp-layer-new image w h RGBA-IMAGE name opacity LAYER-MODE-NORMAL))))
    (gimp-image-insert-layer image layer parent 0)
    (gimp-layer-set-offsets layer x y)
    (gimp-context-set-foreground colour)
    (gimp-drawable-fill layer FILL-FOREGROUND)
    (gimp-image-select-rectangle image CHANNEL-OP-REPLACE (+ x rx) (+ y ry) rw rh)
    (gimp-context-set-foreground second)
    (gimp-drawable-edit-fill layer FILL-FOREGROUND)
    (gimp-selection-none image)
    layer))

; 90 x 60, top first: "edge" half off the canvas at 75 %, the group "folder"
; holding "see-through" at 50 % over "inside", and "bottom".
(define (kv-make-document)
  (let ((image (car (gimp-image-new 90 60 RGB))))
    (kv-layer image 0 "bottom" 0 0 90 60 '(200 180 20) '(10 20 30) 5 5 30 20 100)
    (let ((group (car (gimp-layer-group-new image))))
      (gimp-item-set-name group "folder")
      (gimp-image-insert-layer image group 0 0)
      (kv-layer image group "inside" 40 10 30 30 '(0 128 255) '(255 255 255) 10 10 10 10 100)
      (kv-layer image group "see-through" 20 25 50 20 '(255 0 0) '(0 255 0) 0 0 25 20 50))
    (kv-layer image 0 "edge" -10 -5 30 20 '(90 90 90) '(250 240 230) 10 5 20 15 75)
    image))

(define (kv-peer dir)
  (let ((ours (car (gimp-file-load RUN-NONINTERACTIVE (string-append dir "/ours.psd")
                                   (string-append dir "/ours.psd")))))
    (kv-describe ours (string-append dir "/ours.txt"))
    (kv-save-psd ours (string-append dir "/ours_by_gimp.psd")))
  (let ((theirs (kv-make-document)))
    (kv-save-psd theirs (string-append dir "/gimp.psd"))
    (kv-describe theirs (string-append dir "/gimp.txt"))))
